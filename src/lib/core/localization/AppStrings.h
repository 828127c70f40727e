#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace solvane {

// The program's own interface texts in English and Arabic, for one language. Immutable: a
// new instance is made when the language changes.
class AppStrings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language CONSTANT)
    Q_PROPERTY(bool rightToLeft READ isRightToLeft CONSTANT)
public:
    // English when no locale is given (a view outside the application's scope).
    explicit AppStrings(const QLocale& locale = QLocale(QLocale::English), QObject* parent = nullptr);

    // The text for `key` in this language, else in English, else the key itself.
    Q_INVOKABLE QString t(const QString& key) const;
    // A whole number in this language's digits, without group separators ("12345", "١٢٣٤٥").
    // A value that is not a number (a year the service sent as "2019/20") is returned as it is.
    Q_INVOKABLE QString number(const QVariant& value) const;
    // A number with `decimals` places ("7.5", "٧٫٥").
    Q_INVOKABLE QString decimal(double value, int decimals) const;

    // The locale's language code after the standard replacement of deprecated codes
    // ("iw" reads as "he").
    QString language() const { return m_language; }
    const QLocale& locale() const { return m_locale; }
    bool isRightToLeft() const;

    // The language to show: the chosen one when supported, else the system's when supported,
    // else English. Always "en" or "ar".
    static QString resolveLanguage(const std::optional<QString>& chosen, const QLocale& system);
    static bool isSupported(const QLocale& locale);
    static QStringList supportedLanguages();
    // Every key of the table, in table order.
    static QStringList keys();

private:
    QLocale m_locale;
    QString m_language;
};

} // namespace solvane
