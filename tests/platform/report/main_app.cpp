// Widgets and fonts need an application object for the whole test run.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
struct AppEnvironment : ::testing::Environment {
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_platform_report";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) app = new QApplication(argc, argv);
    }
    QApplication* app = nullptr;
};
const auto* env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
}  // namespace
