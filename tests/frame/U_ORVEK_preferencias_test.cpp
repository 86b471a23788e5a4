/*
 * Checks how check box preferences are kept: the INI text written from and read back into Boolean
 * states, and the folder under XDG_CACHE_HOME where the files go. The text tests work on strings
 * alone. The folder tests first create a ScopedCacheHome, which has to stay alive during the calls
 * because the path is derived from that environment variable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame/U_ORVEK.h"
#include "platform/core/Exceptions.h"

namespace {

namespace fs = std::filesystem;

// XDG_CACHE_HOME pointed at a fresh folder for one test, removed afterwards.
class ScopedCacheHome {
public:
    ScopedCacheHome() {
        std::string tmpl = (fs::temp_directory_path() / "frame-pref-XXXXXX").string();
        // mkdtemp writes the generated name over the X characters, so it needs the string's own
        // writable buffer.
        dir_ = mkdtemp(tmpl.data());
        const char* old = std::getenv("XDG_CACHE_HOME");
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // had_ keeps an unset variable apart from one set to an empty string, so the destructor
        // can restore either.
        if (old) old_ = old;
        had_ = old != nullptr;
        setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
    }
    ~ScopedCacheHome() {
        if (had_) setenv("XDG_CACHE_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which would end the
        // program from inside a destructor.
        fs::remove_all(dir_, ec);
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_, old_;
    bool had_ = false;
};

TEST(U_ORVEK_Preferencias, IniRoundTrip) {
    std::string ini = MontaIniPreferencia({{"cbAberto", true}, {"cbFechado", false}});
    EXPECT_EQ(ini, "[cbAberto]\r\nChecked=True\r\n\r\n[cbFechado]\r\nChecked=False\r\n\r\n");
    EXPECT_EQ(LeIniChecked(ini, "cbAberto"), std::optional<bool>(true));
    EXPECT_EQ(LeIniChecked(ini, "CBFECHADO"), std::optional<bool>(false)) << "sections without regard to case";
    EXPECT_EQ(LeIniChecked(ini, "cbOutro"), std::nullopt);
}

TEST(U_ORVEK_Preferencias, CheckedValueMustBeABooleanText) {
    // The result has three states: nullopt means "no usable value" and must not be confused with
    // false. In the last case the True belongs to section b, so a lookup in section a finds
    // nothing.
    struct { const char* ini; std::optional<bool> expected; const char* why; } cases[] = {
        {"[a]\nChecked=true\n", true, "any case"},
        {"[a]\nchecked = FALSE\n", false, "key without regard to case, blanks around"},
        {"[a]\nChecked=1\n", true, "a number other than 0"},
        {"[a]\nChecked=0\n", false, "zero"},
        {"[a]\nChecked=talvez\n", std::nullopt, "not a Boolean: box keeps its state"},
        {"[a]\nChecked=\n", std::nullopt, "empty value"},
        {"[a]\nOutra=True\n", std::nullopt, "key missing"},
        {"", std::nullopt, "empty file"},
        {"[b]\nChecked=True\n[a]\n", std::nullopt, "key in another section"},
    };
    for (auto& c : cases) EXPECT_EQ(LeIniChecked(c.ini, "a"), c.expected) << c.why;
}

TEST(U_ORVEK_Preferencias, FolderIsPrivateToTheUser) {
    ScopedCacheHome home;
    std::string file = ArquivoPreferencia("F_DigitacaoPedido");
    EXPECT_EQ(file, home.dir() + "/corvanta/preferencias/F_DigitacaoPedido.INI");
    struct stat st {};
    ASSERT_EQ(stat((home.dir() + "/corvanta/preferencias").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. Both folder levels are checked,
    // since both are created by the call.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((home.dir() + "/corvanta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(U_ORVEK_Preferencias, LooseFolderRightsAreTightenedAndLinksRefused) {
    ScopedCacheHome home;
    fs::create_directories(home.dir() + "/corvanta/preferencias");
    // chmod is needed because the rights given by create_directories are cut down by the umask;
    // chmod sets 0777 exactly.
    chmod((home.dir() + "/corvanta/preferencias").c_str(), 0777);
    PastaPreferencias();
    struct stat st {};
    ASSERT_EQ(stat((home.dir() + "/corvanta/preferencias").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::remove_all(home.dir() + "/corvanta");
    fs::create_directories(home.dir() + "/elsewhere");
    // The link sits at the "corvanta" level, above the preferences folder, so the parent has to be
    // checked too. Its target is a real directory, yet the call must throw.
    fs::create_directory_symlink(home.dir() + "/elsewhere", home.dir() + "/corvanta");
    EXPECT_THROW(PastaPreferencias(), core::Exception);
}

TEST(U_ORVEK_Preferencias, FormNameMustBePlain) {
    ScopedCacheHome home;
    // The form name becomes a file name, so path separators, dots, blanks and an empty name are
    // refused.
    for (const char* bad : {"../x", "a/b", "", "a.b", "F X"}) {
        EXPECT_THROW(ArquivoPreferencia(bad), core::Exception) << bad;
    }
}

}  // namespace
