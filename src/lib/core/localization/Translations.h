#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <utility>

class QAbstractItemModel;
class QTranslator;

namespace solvane {

// The program's translations (compiled from i18n/*.ts into the binary) and the display
// locale. One per process. use() installs the catalogue of a language, makes its locale the
// default one (so QLocale() and QML's Qt.locale() format numbers and dates in it) and then
// announces changed(): the QML engines re-evaluate their qsTr() bindings, and C++ that keeps
// a translated text computes it again.
class Translations : public QObject {
    Q_OBJECT
public:
    static Translations* instance();

    // "en" or "ar". English needs its catalogue too: it holds the plural forms.
    void use(const QString& language);
    QString language() const { return m_language; }

    // The locale numbers, dates and plural forms are shown in; numbers are never grouped.
    static QLocale locale();

    // Calls `slot` on `receiver` after every change of language, for as long as the
    // receiver lives.
    template <typename Receiver, typename Slot>
    static QMetaObject::Connection onChange(Receiver* receiver, Slot&& slot) {
        return connect(instance(), &Translations::changed, receiver, std::forward<Slot>(slot));
    }
    // A list model whose rows show translated texts announces every row changed after a
    // change of language.
    static void refreshRowsOnChange(QAbstractItemModel* model);

signals:
    void changed();

private:
    explicit Translations(QObject* parent = nullptr);

    QTranslator* m_translator = nullptr;
    QString m_language;
};

} // namespace solvane
