#include "lib/core/localization/Translations.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

namespace solvane {

namespace {
Q_LOGGING_CATEGORY(lcTranslations, "solvane.translations")
} // namespace

Translations::Translations(QObject* parent) : QObject(parent) {}

Translations* Translations::instance() {
    static Translations* const self = new Translations(QCoreApplication::instance());
    return self;
}

void Translations::use(const QString& language) {
    if (language == m_language && m_translator) {
        return;
    }
    m_language = language;
    // Counts are written without group separators in every language ("12345"), as the
    // screens always showed them; Arabic writes them in its own digits.
    QLocale locale(language);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    auto* next = new QTranslator(this);
    if (!next->load(QStringLiteral(":/i18n/solvane_%1.qm").arg(language))) {
        qCWarning(lcTranslations) << "No translation compiled in for" << language;
    }
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        m_translator->deleteLater();
    }
    m_translator = next;
    QCoreApplication::installTranslator(m_translator);
    emit changed();
}

QLocale Translations::locale() {
    // Also before use() ran (a test of one screen): counts are never grouped.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

void Translations::refreshRowsOnChange(QAbstractItemModel* model) {
    onChange(model, [model] {
        if (const int rows = model->rowCount(); rows > 0) {
            emit model->dataChanged(model->index(0, 0), model->index(rows - 1, 0));
        }
    });
}

} // namespace solvane
