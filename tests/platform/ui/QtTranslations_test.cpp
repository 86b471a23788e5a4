// Qt's own dialogs speak the library's language: Brazilian Portuguese, Spanish or English.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/Translation.h"

namespace {

std::string Qt(const char* context, const char* text) { return QCoreApplication::translate(context, text).toStdString(); }

TEST(QtTranslations, QtsStandardDialogsFollowTheLibrarysLanguage) {
    ui::Application app("Teste");
    struct Caso {
        int idioma;
        const char* procurar;
        const char* cor;
    } casos[] = {
        {ui::LangPortuguese, "Procurar em:", "Selecionar cor"},
        {ui::LangSpanish, "Ver en:", "Selecciona color"},
        {ui::LangEnglish, "Look in:", "Select Color"},
        {ui::LangPortuguese, "Procurar em:", "Selecionar cor"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        app.SetLanguage(c.idioma);
        EXPECT_EQ(Qt("QFileDialog", "Look in:"), c.procurar);
        QColorDialog dialogo;
        EXPECT_EQ(dialogo.windowTitle().toStdString(), c.cor);
    }
    app.ResetLanguage();
}

TEST(QtTranslations, AStandardDialogTakesTheLanguageOfTheLibraryThatOpensIt) {
    ui::Application espanhol("Espanhol");
    ui::Application portugues("Portugues");
    espanhol.SetLanguage(ui::LangSpanish);
    portugues.SetLanguage(ui::LangPortuguese);
    {
        ui::Application::Running roda(&espanhol);
        ui::UseQtTranslations(ui::ActiveLanguage());
        EXPECT_EQ(Qt("QPrintDialog", "Print"), "Imprimir");
        EXPECT_EQ(Qt("QFileDialog", "Look in:"), "Ver en:");
    }
    ui::Application::Running roda(&portugues);
    ui::UseQtTranslations(ui::ActiveLanguage());
    EXPECT_EQ(Qt("QFileDialog", "Look in:"), "Procurar em:");
    espanhol.ResetLanguage();
    portugues.ResetLanguage();
}

}  // namespace
