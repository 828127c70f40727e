#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace solvane {

// One dialog or sheet that a controller wants shown, and its answer. The controller fills
// it in and passes it to ScreenController::ask(); the view's ScreenHost picks the QML
// component for `kind`, shows it, and calls accept() or reject() when it closes. Buttons
// that act without closing (the update sheet's "Update now") call trigger().
//
// The framework's own kinds are "confirm" (title, text, reject and accept buttons; a message
// with one button when rejectText is empty) and "progress" (a spinner). A feature adds a kind
// of its own by registering the view that shows it (registerKind), once, at start-up; the
// view is a RequestPopup (or anything with `request` and open()).
class DialogRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs are requested by screen controllers")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY wordsChanged)
    Q_PROPERTY(QString text READ text NOTIFY wordsChanged)
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY wordsChanged)
    Q_PROPERTY(QString rejectText READ rejectText NOTIFY wordsChanged)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)
    Q_PROPERTY(QVariantMap details READ details NOTIFY wordsChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY finished)
    Q_PROPERTY(QUrl view READ view CONSTANT)
public:
    explicit DialogRequest(QString kind, QObject* parent = nullptr);

    // A question with two answers ("Cancel" / "Delete"); without a rejectText the reject
    // button reads "Cancel" in the display language.
    static DialogRequest* confirm(const QString& title, const QString& text, const QString& acceptText,
                                  const QString& rejectText);
    static DialogRequest* confirm(const QString& title, const QString& text, const QString& acceptText);
    // A message with one button that closes it ("OK" in the display language without an
    // acceptText).
    static DialogRequest* message(const QString& title, const QString& text, const QString& acceptText);
    static DialogRequest* message(const QString& title, const QString& text);
    // A spinner that only the code that opened it closes.
    static DialogRequest* progress();

    // The view registered for a kind of a feature's own.
    static void registerKind(const QString& kind, const QUrl& view);
    static QUrl viewFor(const QString& kind);

    QString kind() const { return m_kind; }
    // Empty for the framework's own kinds.
    QUrl view() const { return viewFor(m_kind); }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QString acceptText() const { return m_acceptText; }
    QString rejectText() const { return m_rejectText; }
    // Whether a tap outside or the back action closes it (with the answer no).
    bool dismissible() const { return m_dismissible; }
    // The accepting button destroys something (drawn in the error colour).
    bool destructive() const { return m_destructive; }
    QVariantMap details() const { return m_details; }
    bool isOpen() const { return m_open; }
    bool accepted() const { return m_accepted; }

    DialogRequest* setTitle(const QString& title);
    DialogRequest* setText(const QString& text);
    DialogRequest* setButtons(const QString& acceptText, const QString& rejectText);
    DialogRequest* setDismissible(bool dismissible);
    DialogRequest* setDestructive(bool destructive);
    DialogRequest* setDetail(const QString& key, const QVariant& value);
    // The texts of the dialog in the display language: `words` sets them (titles, buttons,
    // translated details) now, and again after every change of language while it is shown.
    DialogRequest* setWords(std::function<void(DialogRequest*)> words);

    // Answers once; later calls do nothing.
    Q_INVOKABLE void accept() { finish(true); }
    Q_INVOKABLE void reject() { finish(false); }
    // A button that acts without closing.
    Q_INVOKABLE void trigger(const QString& action) { emit actionTriggered(action); }
    // The view is done with it (its dialog has closed): answers no if still open, then goes.
    Q_INVOKABLE void release();

signals:
    void finished(bool accepted);
    void actionTriggered(const QString& action);
    void wordsChanged();

private:
    void finish(bool accepted);

    QString m_kind;
    QString m_title;
    QString m_text;
    QString m_acceptText;
    QString m_rejectText;
    bool m_dismissible = true;
    bool m_destructive = false;
    QVariantMap m_details;
    bool m_open = true;
    bool m_accepted = false;
    std::function<void(DialogRequest*)> m_words;
};

} // namespace solvane
