#include "core/localization/Translations.h"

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
    QLocale::setDefault(QLocale(language));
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
    return QLocale();
}

void Translations::refreshRowsOnChange(QAbstractItemModel* model) {
    onChange(model, [model] {
        if (const int rows = model->rowCount(); rows > 0) {
            emit model->dataChanged(model->index(0, 0), model->index(rows - 1, 0));
        }
    });
}

} // namespace solvane
