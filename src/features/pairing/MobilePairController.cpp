#include "features/pairing/MobilePairController.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/localization/Translations.h"
#include "lib/core/models/Json.h"
#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Async.h"
#include "lib/services/DeviceService.h"
#include "lib/services/PairingRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPhonePairing, "solvane.pairing.approve")

namespace solvane {

QString MobilePairController::notSignedInText() {
    return QCoreApplication::translate("MobilePairController",
                                       "Please sign in first, then reopen this link to authorize the TV.");
}
QString MobilePairController::loadFailedText() {
    return QCoreApplication::translate("MobilePairController", "Could not load pairing details.");
}
QString MobilePairController::connectFailedText(bool tv) {
    return tv ? QCoreApplication::translate("MobilePairController", "Could not connect the TV.")
              : QCoreApplication::translate("MobilePairController", "Could not connect the device.");
}
QString MobilePairController::codeInvalidText() {
    return QCoreApplication::translate("MobilePairController",
                                       "A code is 6 letters and digits, as the other device shows it.");
}

QString MobilePairController::normalizedCode(const QString& typed) {
    QString code;
    for (const QChar c : typed) {
        if (c.isSpace() || c == u'-') {
            continue;
        }
        if (c.unicode() > 127 || !c.isLetterOrNumber()) {
            return {};
        }
        code.append(c.toUpper());
    }
    return code.size() >= 6 && code.size() <= 8 ? code : QString();
}

PairingProfileModel::PairingProfileModel(QObject* parent) : QAbstractListModel(parent) {
    Translations::refreshRowsOnChange(this);
}

QVariant PairingProfileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const QJsonObject& row = m_rows.at(index.row());
    switch (role) {
    case UuidRole:
        return json::textOrEmpty(row.value(QLatin1StringView("uuid")));
    case NameRole: {
        const QJsonValue name = row.value(QLatin1StringView("name"));
        return name.isUndefined() || name.isNull()
                   ? QCoreApplication::translate("PairingProfileModel", "Profile")
                   : json::text(name);
    }
    case TypeRole:
        return json::textOrEmpty(row.value(QLatin1StringView("type")));
    default:
        return {};
    }
}

QHash<int, QByteArray> PairingProfileModel::roleNames() const {
    return {{UuidRole, "uuid"}, {NameRole, "name"}, {TypeRole, "type"}};
}

void PairingProfileModel::assign(QList<QJsonObject> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

MobilePairController::MobilePairController(QObject* parent)
    : MobilePairController(ServiceContainer::current(), parent) {}

MobilePairController::MobilePairController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_profiles(new PairingProfileModel(this)) {}

void MobilePairController::setToken(const QString& token) {
    if (token != m_token) {
        m_token = token;
        emit tokenChanged();
    }
}

void MobilePairController::reload() {
    if (!needsCode()) {
        runDetached(this, load(), "Loading a pairing");
    }
}

void MobilePairController::submitCode(const QString& typed) {
    const QString code = normalizedCode(typed);
    const bool invalid = code.isEmpty();
    if (invalid != m_codeInvalid) {
        m_codeInvalid = invalid;
        emit codeErrorChanged();
    }
    if (!invalid) {
        setToken(code);
        reload();
    }
}

void MobilePairController::select(const QString& uuid) {
    if (m_confirming || m_selected == uuid) {
        return;
    }
    m_selected = uuid;
    emit selectionChanged();
}

void MobilePairController::confirm() {
    if (!m_confirming && !m_loading && m_error.isEmpty()) {
        runDetached(this, connectTv(), "Connecting a TV");
    }
}

void MobilePairController::cancel() {
    if (m_confirming) {
        return;
    }
    // Opened from a link as the only page, there is nothing below to return to.
    if (!router()->back()) {
        router()->go(QStringLiteral("/home"));
    }
}

QString MobilePairController::tvName() const {
    if (m_tvName) {
        return *m_tvName;
    }
    return m_joiningTv ? QCoreApplication::translate("MobilePairController", "TV")
                       : QCoreApplication::translate("MobilePairController", "your other device");
}

void MobilePairController::retranslate() {
    emit stateChanged();
}

QCoro::Task<> MobilePairController::load() {
    QPointer<MobilePairController> self(this);
    const int generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    m_loadFailed = false;
    emit stateChanged();

    QString error;
    bool unreadable = false;
    std::optional<QJsonObject> answer;
    try {
        // The approval is signed with the token this device already holds. A device that has
        // none yet (a link opened before its first start finished) registers first, exactly as
        // it does at start-up.
        const std::optional<QString> signedInAs = co_await container()->secureStoreProvider()->authToken();
        if (!signedInAs || signedInAs->isEmpty()) {
            co_await container()->deviceServiceProvider()->registerIfNeeded();
        }
        answer = co_await container()->pairingRepositoryProvider()->approve(m_token);
    } catch (const ApiFailure& failure) {
        qCWarning(lcPhonePairing).noquote() << "Approving a pairing failed:" << failure.toString();
        error = failure.message();
    } catch (...) {
        qCWarning(lcPhonePairing).noquote()
            << "Pairing details unreadable:" << debugText(std::current_exception());
        unreadable = true;
    }
    if (!self || generation != m_generation) {
        co_return;
    }
    if (answer) {
        try {
            apply(*answer);
        } catch (const FormatError& failure) {
            qCWarning(lcPhonePairing).noquote() << "Pairing details unreadable:" << failure.message();
            unreadable = true;
        }
    }
    m_loading = false;
    m_error = error;
    m_loadFailed = unreadable;
    emit stateChanged();
}

void MobilePairController::apply(const QJsonObject& answer) {
    const QJsonValue tv = answer.value(QLatin1StringView("tv_device"));
    const QJsonValue name = tv.isObject() ? tv.toObject().value(QLatin1StringView("name")) : QJsonValue();
    const std::optional<QString> tvName =
        name.isUndefined() || name.isNull() ? std::nullopt : std::optional<QString>(json::text(name));
    const QJsonValue platform =
        tv.isObject() ? tv.toObject().value(QLatin1StringView("platform")) : QJsonValue();
    const QString platformName = platform.isString() ? platform.toString() : QString();

    const QJsonValue list = answer.value(QLatin1StringView("profiles"));
    QList<QJsonObject> rows;
    if (!list.isUndefined() && !list.isNull()) {
        for (const QJsonValue& element : json::requireArray(list, u"pairing profiles")) {
            rows.append(json::requireObject(element, u"pairing profile"));
        }
    }
    std::optional<QString> selected;
    for (const QJsonObject& row : rows) {
        if (row.value(QLatin1StringView("is_default")) == QJsonValue(true)) {
            selected = json::text(row.value(QLatin1StringView("uuid")));
            break;
        }
    }
    if (!selected && !rows.isEmpty()) {
        selected = json::text(rows.first().value(QLatin1StringView("uuid")));
    }
    m_tvName = tvName;
    m_joiningTv = platformName.isEmpty() || platformName == QLatin1String("androidtv");
    m_profiles->assign(std::move(rows));
    m_selected = selected;
    emit selectionChanged();
}

DialogRequest* MobilePairController::connectedDialog(const QString& tvName, bool tv) {
    auto* request = new DialogRequest(QStringLiteral("tvConnected"));
    return request->setDismissible(false)->setWords([tvName, tv](DialogRequest* r) {
        if (!tv) {
            r->setTitle(QCoreApplication::translate("MobilePairController", "Device connected"))
                ->setText(QCoreApplication::translate("MobilePairController",
                                                      "%1 now uses this account, with its favourites and "
                                                      "progress.")
                              .arg(tvName))
                ->setButtons(QCoreApplication::translate("MobilePairController", "Done"), QString());
            return;
        }
        r->setTitle(QCoreApplication::translate("MobilePairController", "TV connected"))
            ->setText(tvName.isEmpty() ? QCoreApplication::translate("MobilePairController",
                                                                     "Your TV is now signed in to Solvane.")
                                       : QCoreApplication::translate("MobilePairController",
                                                                     "%1 is now signed in to Solvane.")
                                             .arg(tvName))
            ->setButtons(QCoreApplication::translate("MobilePairController", "Done"), QString());
    });
}

QCoro::Task<> MobilePairController::connectTv() {
    QPointer<MobilePairController> self(this);
    m_confirming = true;
    emit stateChanged();
    try {
        co_await container()->pairingRepositoryProvider()->complete(m_token, m_selected);
        if (self) {
            DialogRequest* done = connectedDialog(tvName(), m_joiningTv);
            Router* routes = router();
            connect(done, &DialogRequest::finished, routes,
                    [routes] { routes->go(QStringLiteral("/home")); });
            present(done);
        }
    } catch (...) {
        if (self) {
            showMessage(failureMessage(lcPhonePairing(), "Connecting the TV", std::current_exception(),
                                       connectFailedText(m_joiningTv)));
        }
    }
    if (self) {
        m_confirming = false;
        emit stateChanged();
    }
}

} // namespace solvane
