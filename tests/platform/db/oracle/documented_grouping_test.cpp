// GROUP BY ROLLUP and CUBE, alone and beside plain columns, with GROUPING () in the select list,
// HAVING and ORDER BY: every row of each answer next to what Oracle gives.
#include <gtest/gtest.h>
#include "CaseTable.h"

using oracletest::Case;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORVEK_VEN.VENDA (REGIAO VARCHAR2(10), PRODUTO VARCHAR2(10), VALOR NUMBER(15,2), DT DATE)",
    "INSERT INTO ORVEK_VEN.VENDA VALUES ('SUL', 'BOI', 10.5, TO_DATE('17/12/2026', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.VENDA VALUES ('SUL', 'PORCO', 20, TO_DATE('17/12/2026', 'DD/MM/YYYY'))",
    "INSERT INTO ORVEK_VEN.VENDA VALUES ('NORTE', 'BOI', 5, TO_DATE('18/12/2026', 'DD/MM/YYYY'))",
};

class DocumentedGrouping : public oracletest::CaseTable {
protected:
    void SetUp() override { Open(core::EncodeDateTime(2026, 12, 18, 9, 0, 0), kSchema); }

    // Every row, columns joined by | and rows by "; ".
    std::string rows(const std::string& sql) {
        try {
            db::oracle::Result r = engine_->run(sql);
            std::string out;
            for (const auto& row : r.rows) {
                if (!out.empty()) out += "; ";
                for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + render(row[i], r.dateColumns[i]);
            }
            return out.empty() ? "no rows" : out;
        } catch (const core::DatabaseError& e) {
            return e.message();
        }
    }
    template <std::size_t N>
    void checkRows(const Case (&cases)[N]) {
        for (const Case& c : cases) EXPECT_EQ(rows(c.sql), c.expected) << c.why << "\n  " << c.sql;
    }
};

TEST_F(DocumentedGrouping, RollupAndCube) {
    const Case cases[] = {
        {"SELECT REGIAO, PRODUTO, SUM(VALOR) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO, PRODUTO) ORDER BY REGIAO, PRODUTO",
         "NORTE|BOI|5; NORTE|NULL|5; SUL|BOI|10.5; SUL|PORCO|20; SUL|NULL|30.5; NULL|NULL|35.5",
         "subtotals per region and the grand total, NULLs last"},
        {"SELECT REGIAO, PRODUTO, SUM(VALOR) FROM ORVEK_VEN.VENDA GROUP BY CUBE (REGIAO, PRODUTO) ORDER BY REGIAO, PRODUTO",
         "NORTE|BOI|5; NORTE|NULL|5; SUL|BOI|10.5; SUL|PORCO|20; SUL|NULL|30.5; NULL|BOI|15.5; NULL|PORCO|20; NULL|NULL|35.5",
         "every combination"},
        {"SELECT REGIAO, PRODUTO, COUNT(*) FROM ORVEK_VEN.VENDA GROUP BY REGIAO, ROLLUP (PRODUTO) ORDER BY 1, 2",
         "NORTE|BOI|1; NORTE|NULL|1; SUL|BOI|1; SUL|PORCO|1; SUL|NULL|2", "a plain column beside ROLLUP: no grand total"},
        {"SELECT REGIAO, PRODUTO, COUNT(*) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP ((REGIAO, PRODUTO)) ORDER BY 1, 2",
         "NORTE|BOI|1; SUL|BOI|1; SUL|PORCO|1; NULL|NULL|3", "a composite column rolls up as one"},
        {"SELECT REGIAO R, SUM(VALOR) TOTAL FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO) ORDER BY TOTAL DESC",
         "NULL|35.5; SUL|30.5; NORTE|5", "ORDER BY an alias"},
        {"SELECT COUNT(*) FROM (SELECT REGIAO FROM ORVEK_VEN.VENDA GROUP BY CUBE (REGIAO, PRODUTO))", "8", "in a FROM subquery"},
        {"SELECT REGIAO, COUNT(*) FROM ORVEK_VEN.VENDA WHERE 1 = 0 GROUP BY ROLLUP (REGIAO)", "NULL|0",
         "the grand total of no rows is one row"},
        {"SELECT TRUNC(DT), COUNT(*) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (TRUNC(DT)) ORDER BY 1",
         "2026-12-17 00:00:00|2; 2026-12-18 00:00:00|1; NULL|3", "a date column stays a date"},
    };
    checkRows(cases);
}

TEST_F(DocumentedGrouping, GroupingFunction) {
    const Case cases[] = {
        {"SELECT DECODE(GROUPING(REGIAO), 1, 'TOTAL', REGIAO) R, SUM(VALOR) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO)"
         " ORDER BY GROUPING(REGIAO), REGIAO",
         "NORTE|5; SUL|30.5; TOTAL|35.5", "in the select list and ORDER BY, not selected itself"},
        {"SELECT REGIAO, PRODUTO, GROUPING(REGIAO), GROUPING(PRODUTO) FROM ORVEK_VEN.VENDA GROUP BY CUBE (REGIAO, PRODUTO)"
         " ORDER BY 3, 4, 1, 2",
         "NORTE|BOI|0|0; SUL|BOI|0|0; SUL|PORCO|0|0; NORTE|NULL|0|1; SUL|NULL|0|1; NULL|BOI|1|0; NULL|PORCO|1|0; NULL|NULL|1|1",
         "1 where the row totals over the column"},
        {"SELECT REGIAO, SUM(VALOR) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO) HAVING GROUPING(REGIAO) = 1", "NULL|35.5",
         "in HAVING"},
        {"SELECT REGIAO, SUM(VALOR) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO) HAVING SUM(VALOR) > 6 ORDER BY 1",
         "SUL|30.5; NULL|35.5", "HAVING on every grouping set"},
        {"SELECT REGIAO, GROUPING(REGIAO) FROM ORVEK_VEN.VENDA GROUP BY REGIAO ORDER BY 1", "NORTE|0; SUL|0",
         "a plain GROUP BY: never a total"},
        {"SELECT REGIAO, GROUPING(VALOR) FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO)", "ORA-00979: not a GROUP BY expression",
         "GROUPING of a column not grouped"},
        {"SELECT REGIAO, VALOR FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO)", "ORA-00979: not a GROUP BY expression",
         "a column neither grouped nor aggregated"},
    };
    checkRows(cases);
}

TEST_F(DocumentedGrouping, ColumnsKeepOracleNames) {
    db::oracle::Result r = engine_->run("SELECT REGIAO, SUM(VALOR), COUNT(*) N FROM ORVEK_VEN.VENDA GROUP BY ROLLUP (REGIAO)");
    ASSERT_EQ(r.columns.size(), 3u);
    EXPECT_EQ(r.columns[0], "REGIAO");
    EXPECT_EQ(r.columns[1], "SUM(VALOR)");
    EXPECT_EQ(r.columns[2], "N");
}

}  // namespace
