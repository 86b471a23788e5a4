// Date format elements as Oracle documents them: the TH, SP and SPTH suffixes of TO_CHAR (always
// English), and which elements TO_DATE reads (RM, J) or refuses (the week elements, suffixes).
#include <gtest/gtest.h>
#include "CaseTable.h"

using oracletest::Case;

namespace {

const char* const kNone[] = {"SELECT 1 FROM DUAL"};

class DocumentedFormats : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kNone); }
};

TEST_F(DocumentedFormats, OrdinalSuffixFollowsTheElementsCase) {
    const Case cases[] = {
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "18TH", "upper case element"},
        {"SELECT TO_CHAR(TO_DATE('07/12/2026', 'DD/MM/YYYY'), 'DdTH') FROM DUAL", "07th", "Dd: lower case suffix, digits keep their zero"},
        {"SELECT TO_CHAR(TO_DATE('07/12/2026', 'DD/MM/YYYY'), 'ddTH') FROM DUAL", "07th", "dd: lower case suffix"},
        {"SELECT TO_CHAR(TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'FMDDTH') FROM DUAL", "1ST", "FM drops the zero"},
        {"SELECT TO_CHAR(TO_DATE('02/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "02ND", "2nd"},
        {"SELECT TO_CHAR(TO_DATE('03/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "03RD", "3rd"},
        {"SELECT TO_CHAR(TO_DATE('11/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "11TH", "eleventh, not 11st"},
        {"SELECT TO_CHAR(TO_DATE('12/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "12TH", "twelfth, not 12nd"},
        {"SELECT TO_CHAR(TO_DATE('13/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "13TH", "thirteenth, not 13rd"},
        {"SELECT TO_CHAR(TO_DATE('22/12/2026', 'DD/MM/YYYY'), 'DDTH') FROM DUAL", "22ND", "22nd"},
        {"SELECT TO_CHAR(TO_DATE('03/04/2007 02:01:01', 'DD/MM/YYYY HH24:MI:SS'), 'FMyyyyTH, mmTH, ddTH, hhTH, miTH, ssTH') FROM DUAL",
         "2007th, 4th, 3rd, 2nd, 1st, 1st", "every number element takes it"},
    };
    check(cases);
}

TEST_F(DocumentedFormats, SpelledNumbersInEnglish) {
    const Case cases[] = {
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'DDSP') FROM DUAL", "EIGHTEEN", "spelled, upper case"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'Ddsp') FROM DUAL", "Eighteen", "initial capital"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'ddsp') FROM DUAL", "eighteen", "lower case"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'DDSPTH') FROM DUAL", "EIGHTEENTH", "spelled ordinal"},
        {"SELECT TO_CHAR(TO_DATE('21/12/2026', 'DD/MM/YYYY'), 'DdTHSP') FROM DUAL", "Twenty-First", "THSP is SPTH; each word capitalised"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'MMSPTH') FROM DUAL", "TWELFTH", "irregular ordinal"},
        {"SELECT TO_CHAR(TO_DATE('20/12/2026', 'DD/MM/YYYY'), 'DDSPTH') FROM DUAL", "TWENTIETH", "-ty becomes -tieth"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'YYYYSP') FROM DUAL", "TWO THOUSAND TWENTY-SIX", "a year spelled"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'Jsp') FROM DUAL",
         "Two Million Four Hundred Sixty-One Thousand Three Hundred Ninety-Three", "the Julian day spelled"},
        {"SELECT TO_CHAR(TO_DATE('03/04/2000 02:01:00', 'DD/MM/YYYY HH24:MI:SS'), 'mmSP, ddSP, hh24SP, miSP, ssSP') FROM DUAL",
         "four, three, two, one, zero", "zero spelled"},
        {"SELECT TO_CHAR(TO_DATE('03/04/2000 02:01:00', 'DD/MM/YYYY HH24:MI:SS'), 'mmSPTH, ddTHSP hh24SPTH, miTHSP, ssSPTH') FROM DUAL",
         "fourth, third second, first, zeroeth", "ordinals, zero included"},
        {"SELECT TO_CHAR(TO_DATE('18/12/2026', 'DD/MM/YYYY'), 'DDSP \"de\" Month') FROM DUAL", "EIGHTEEN de Dezembro ",
         "the suffix is English while the month follows the session's language"},
    };
    check(cases);
}

// The elements' widths and their zeros, FM and the text between them, as the order list writes
// its creation time ('DD/MM/YYYY HH24:mi:ss').
TEST_F(DocumentedFormats, DateElementsKeepTheirWidths) {
    const Case cases[] = {
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/MM/YYYY HH24:mi:ss') FROM DUAL", "07/03/2026 17:04:09", "the list's model, lower-case elements"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'FMDD/MM/YYYY HH24:MI:SS') FROM DUAL", "7/3/2026 17:4:9", "FM drops the leading zeros"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'FMDD/FMMM/YYYY') FROM DUAL", "7/03/2026", "a second FM brings them back"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD\"T\"HH24') FROM DUAL", "2026-03-07T17", "quoted text"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'DDD SSSSS J') FROM DUAL", "066 61449 2461107", "day of the year, seconds of the day, Julian day"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'YYY YY Y Q D') FROM DUAL", "026 26 6 1 7", "short years, quarter, day of the week"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'HH HH12 PM') FROM DUAL", "05 05 PM", "twelve-hour clock"},
        {"SELECT TO_CHAR(TO_DATE('01/01/0099', 'DD/MM/YYYY'), 'YYYY DD') FROM DUAL", "0099 01", "a year of two digits in four"},
        {"SELECT TO_CHAR(CAST(NULL AS DATE), 'DD/MM/YYYY') FROM DUAL", "NULL", "no date"},
        {"SELECT TO_CHAR(NVL(CAST(NULL AS DATE), TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS')), 'DD/MM/YYYY HH24:mi:ss') FROM DUAL", "07/03/2026 17:04:09", "through NVL"},
        {"SELECT TO_CHAR(TO_DATE('07/03/2026 17:04:09', 'DD/MM/YYYY HH24:MI:SS'), 'DD/ZZ') FROM DUAL", "ORA-01821: date format not recognized", "an unknown element"},
    };
    check(cases);
}

TEST_F(DocumentedFormats, ToDateReadsRomanMonthsAndJulianDays) {
    const Case cases[] = {
        {"SELECT TO_DATE('18-XII-2026', 'DD-RM-YYYY') FROM DUAL", "2026-12-18 00:00:00", "Roman month"},
        {"SELECT TO_DATE('1-viii-2026', 'DD-RM-YYYY') FROM DUAL", "2026-08-01 00:00:00", "any case; VIII is not V"},
        {"SELECT TO_DATE('1-iv-2026', 'DD-RM-YYYY') FROM DUAL", "2026-04-01 00:00:00", "IV is not I"},
        {"SELECT TO_DATE('2461393', 'J') FROM DUAL", "2026-12-18 00:00:00", "Julian day"},
        {"SELECT TO_DATE('2461393 10:30', 'J HH24:MI') FROM DUAL", "2026-12-18 10:30:00", "a time beside the Julian day"},
        {"SELECT TO_DATE('2461393 18/12/2026', 'J DD/MM/YYYY') FROM DUAL", "2026-12-18 00:00:00", "a date that agrees"},
        {"SELECT TO_DATE('2461393 19/12/2026', 'J DD/MM/YYYY') FROM DUAL", "ORA-01834: day of month conflicts with Julian date", "a day that does not"},
        {"SELECT TO_DATE('2461393 18/11/2026', 'J DD/MM/YYYY') FROM DUAL", "ORA-01833: month conflicts with Julian date", "a month that does not"},
        {"SELECT TO_DATE('2461393 2025', 'J YYYY') FROM DUAL", "ORA-01831: year conflicts with Julian date", "a year that does not"},
        {"SELECT TO_DATE('0', 'J') FROM DUAL", "ORA-01854: julian date must be between 1 and 5373484", "out of range"},
    };
    check(cases);
}

TEST_F(DocumentedFormats, ToDateRefusesWeekElementsAndSuffixes) {
    const Case cases[] = {
        {"SELECT TO_DATE('2026-51', 'IYYY-IW') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "ISO year and week"},
        {"SELECT TO_DATE('51 2026', 'WW YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "week of the year"},
        {"SELECT TO_DATE('3/12/2026', 'W/MM/YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "week of the month"},
        {"SELECT TO_DATE('4 2026', 'Q YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "quarter"},
        {"SELECT TO_DATE('18TH/12/2026', 'DDTH/MM/YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "suffixes only format output"},
        {"SELECT TO_DATE('EIGHTEEN/12/2026', 'DDSP/MM/YYYY') FROM DUAL", "ORA-01820: format code cannot appear in date input format", "SP too"},
    };
    check(cases);
}

}  // namespace
