// Process-wide format settings (the original's global FormatSettings): a date or number turned
// into text without an explicit format uses them. Defaults are Brazilian.
#pragma once
#include <array>
#include <string>

namespace core {

struct FormatSettings {
    std::string shortDateFormat = "dd/mm/yyyy";
    std::string longDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string shortTimeFormat = "hh:nn";
    std::string longTimeFormat = "hh:nn:ss";
    char dateSeparator = '/';
    char timeSeparator = ':';
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    std::string currencyString = "R$";
    int currencyDecimals = 2;
    std::string timeAMString = "AM";
    std::string timePMString = "PM";
    std::array<std::string, 12> shortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun",
                                                "jul", "ago", "set", "out", "nov", "dez"};
    std::array<std::string, 12> longMonthNames{"janeiro", "fevereiro", "março", "abril", "maio",
                                               "junho", "julho", "agosto", "setembro", "outubro",
                                               "novembro", "dezembro"};
    std::array<std::string, 7> shortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    std::array<std::string, 7> longDayNames{"domingo", "segunda-feira", "terça-feira",
                                            "quarta-feira", "quinta-feira", "sexta-feira", "sábado"};
};

FormatSettings& Settings();

// Restores the previous settings when it goes out of scope (tests).
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : saved_(Settings()) {}
    ~ScopedFormatSettings() { Settings() = saved_; }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    FormatSettings saved_;
};

}  // namespace core
