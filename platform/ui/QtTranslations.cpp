#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QString>
#include <QTranslator>

#include "platform/ui/Translation.h"

namespace ui {

void UseQtTranslations(int language) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (language < LangPortuguese || language > LangEnglish) language = LangPortuguese;
    static QPointer<QTranslator> installed;
    static int installedLanguage = 0;
    if (installed && installedLanguage == language) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installedLanguage = language;
    const char* file = language == LangSpanish ? "qtbase_es" : language == LangEnglish ? "qtbase_en" : "qtbase_pt_BR";
    auto* translator = new QTranslator(app);
    if (translator->load(QString::fromLatin1(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;  // Qt's own English texts stay
    }
}

}  // namespace ui
