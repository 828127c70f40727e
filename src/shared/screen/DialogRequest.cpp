#include "shared/screen/DialogRequest.h"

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
    return confirm(title, text, acceptText, QCoreApplication::translate("DialogRequest", "Cancel"));
}

DialogRequest* DialogRequest::message(const QString& title, const QString& text, const QString& acceptText) {
    return confirm(title, text, acceptText, QString());
}

DialogRequest* DialogRequest::message(const QString& title, const QString& text) {
    return message(title, text, QCoreApplication::translate("DialogRequest", "OK"));
}

DialogRequest* DialogRequest::progress() {
    return (new DialogRequest(QStringLiteral("progress")))->setDismissible(false);
}

DialogRequest* DialogRequest::setTitle(const QString& title) {
    m_title = title;
    return this;
}

DialogRequest* DialogRequest::setText(const QString& text) {
    m_text = text;
    return this;
}

DialogRequest* DialogRequest::setButtons(const QString& acceptText, const QString& rejectText) {
    m_acceptText = acceptText;
    m_rejectText = rejectText;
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
