// Oracle's format models for dates and numbers (TO_CHAR, TO_DATE, TO_NUMBER) under the
// session's national-language settings.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/DateTime.h"
#include "platform/db/oracle/Decimal.h"
#include "platform/db/oracle/Session.h"

namespace db::oracle {

// TO_CHAR(date, model): DD, MM, MON, MONTH, YYYY, YY, RRRR, RR, HH, HH12, HH24, MI, SS, SSSSS,
// DDD, D, DY, DAY, Q, J, W, WW, IW, IYYY, RM, AM/PM, FM, punctuation and "quoted text". Names
// follow the language; a number element's TH, SP and SPTH (THSP) suffixes are English.
std::string FormatDate(core::DateTime d, std::string_view model, const Nls& nls);

// TO_DATE(text, model) with the elements Oracle reads (RM and J among them); throws
// ORA-01858/01861/01843/01847, ORA-01820 for the week elements, Q and the suffixes.
core::DateTime ParseDate(std::string_view text, std::string_view model, const Nls& nls);

// TO_CHAR(number, model): 9 0 G D , . L $ S MI PR FM. Too large a value gives '#'s.
std::string FormatNumber(double value, std::string_view model, const Nls& nls);
// The same for a long number, from its exact digits.
std::string FormatNumber(const Decimal& value, std::string_view model, const Nls& nls);

// TO_CHAR(number) without a model: Oracle's shortest text ("1,5", ",5", "-3", "1E+20").
std::string NumberText(double value, const Nls& nls);

// TO_NUMBER(text[, model]): the decimal character of the settings (a '.' is accepted too when
// the text has no decimal character); group characters only with a model. ORA-01722 otherwise.
double ParseNumber(std::string_view text, std::string_view model, const Nls& nls);
// The same text checked and written as a C literal ("-1234.5"), every digit kept.
std::string NumberText(std::string_view text, std::string_view model, const Nls& nls);

// Whether a TO_CHAR model formats a number (it has digit positions) rather than a date.
bool IsNumberModel(std::string_view model);

}  // namespace db::oracle
