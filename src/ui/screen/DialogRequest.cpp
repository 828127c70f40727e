#include "ui/screen/DialogRequest.h"

#include "lib/core/localization/Translations.h"

#include <QCoreApplication>
#include <QHash>

namespace solvane {

namespace {
QHash<QString, QUrl>& registeredKinds() {
    static QHash<QString, QUrl> kinds;
    return kinds;
}
} // namespace

void DialogRequest::registerKind(const QString& kind, const QUrl& view) {
    registeredKinds().insert(kind, view);
}

QUrl DialogRequest::viewFor(const QString& kind) {
    return registeredKinds().value(kind);
}

DialogRequest::DialogRequest(QString kind, QObject* parent) : QObject(parent), m_kind(std::move(kind)) {}

DialogRequest* DialogRequest::confirm(const QString& title, const QString& text, const QString& acceptText,
                                      const QString& rejectText) {
    auto* request = new DialogRequest(QStringLiteral("confirm"));
    return request->setTitle(title)->setText(text)->setButtons(acceptText, rejectText);
}

DialogRequest* DialogRequest::confirm(const QString& title, const QString& text, const QString& acceptText) {
    return confirm(title, text, acceptText, QString())->setWords([acceptText](DialogRequest* request) {
        request->setButtons(acceptText, QCoreApplication::translate("DialogRequest", "Cancel"));
    });
}

DialogRequest* DialogRequest::message(const QString& title, const QString& text, const QString& acceptText) {
    return confirm(title, text, acceptText, QString());
}

DialogRequest* DialogRequest::message(const QString& title, const QString& text) {
    return message(title, text, QString())->setWords([](DialogRequest* request) {
        request->setButtons(QCoreApplication::translate("DialogRequest", "OK"), QString());
    });
}

DialogRequest* DialogRequest::progress() {
    return (new DialogRequest(QStringLiteral("progress")))->setDismissible(false);
}

DialogRequest* DialogRequest::setTitle(const QString& title) {
    m_title = title;
    emit wordsChanged();
    return this;
}

DialogRequest* DialogRequest::setText(const QString& text) {
    m_text = text;
    emit wordsChanged();
    return this;
}

DialogRequest* DialogRequest::setButtons(const QString& acceptText, const QString& rejectText) {
    m_acceptText = acceptText;
    m_rejectText = rejectText;
    emit wordsChanged();
    return this;
}

DialogRequest* DialogRequest::setDismissible(bool dismissible) {
    m_dismissible = dismissible;
    return this;
}

DialogRequest* DialogRequest::setDestructive(bool destructive) {
    m_destructive = destructive;
    return this;
}

DialogRequest* DialogRequest::setDetail(const QString& key, const QVariant& value) {
    m_details.insert(key, value);
    emit wordsChanged();
    return this;
}

DialogRequest* DialogRequest::setWords(std::function<void(DialogRequest*)> words) {
    if (!m_words) {
        Translations::onChange(this, [this] {
            if (m_words) {
                m_words(this);
            }
        });
    }
    m_words = std::move(words);
    m_words(this);
    return this;
}

void DialogRequest::release() {
    finish(false);
    deleteLater();
}

void DialogRequest::finish(bool accepted) {
    if (!m_open) {
        return;
    }
    m_open = false;
    m_accepted = accepted;
    emit finished(accepted);
}

} // namespace solvane
