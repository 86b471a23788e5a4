-- Stock switches and the job catalogue of the embedded server.

-- The dictionary view of scheduled jobs, kept as a table on the embedded engine;
-- SYS.DBMS_IJOB.RUN runs a row's WHAT and stamps LAST_DATE.
CREATE TABLE DBA_JOBS (
    JOB        NUMBER         NOT NULL PRIMARY KEY,
    LOG_USER   VARCHAR2(30),
    WHAT       VARCHAR2(4000),
    LAST_DATE  DATE,
    NEXT_DATE  DATE,
    BROKEN     VARCHAR2(1)    DEFAULT 'N',
    FAILURES   NUMBER         DEFAULT 0
);
