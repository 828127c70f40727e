#pragma once

#include "ui/screen/ScreenController.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace solvane {

// The approving user's IPTV profiles as the pairing answer lists them, one radio row each.
class PairingProfileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { UuidRole = Qt::UserRole + 1, NameRole, TypeRole };
    explicit PairingProfileModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void assign(QList<QJsonObject> rows);
    const QList<QJsonObject>& rows() const { return m_rows; }

private:
    QList<QJsonObject> m_rows;
};

// The approving side of pairing, opened by the link a TV or another computer shows, or from
// settings by typing the code it shows. This device approves with the token it already holds
// (every device belongs to an account), shows the other device's name, lets the user choose
// the profile it should use, and confirms; the other device then joins this account.
// A TV (or a device that does not say what it is) is spoken of as a TV.
class MobilePairController : public solvane::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString tvName READ tvName NOTIFY stateChanged)
    Q_PROPERTY(QString selectedUuid READ selectedUuid WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QAbstractItemModel* profiles READ profiles CONSTANT)
    Q_PROPERTY(bool tv READ joiningTv NOTIFY stateChanged)
    Q_PROPERTY(bool needsCode READ needsCode NOTIFY tokenChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY codeErrorChanged)
public:
    // In the display language.
    static QString notSignedInText();
    static QString loadFailedText();
    static QString connectFailedText(bool tv);
    static QString codeInvalidText();

    // A typed code as the service knows it: spaces and dashes dropped, in capitals; empty when
    // what is left is not 6 to 8 letters and digits.
    static QString normalizedCode(const QString& typed);

    explicit MobilePairController(QObject* parent = nullptr);
    explicit MobilePairController(ServiceContainer* container, QObject* parent = nullptr);

    QString token() const { return m_token; }
    void setToken(const QString& token);
    bool loading() const { return m_loading; }
    bool confirming() const { return m_confirming; }
    // The service's own message, or ours when its answer could not be read.
    QString error() const { return m_loadFailed ? loadFailedText() : m_error; }
    QString tvName() const;
    QString selectedUuid() const { return m_selected.value_or(QString()); }
    std::optional<QString> selected() const { return m_selected; }
    PairingProfileModel* profiles() const { return m_profiles; }
    // The device asking to join is a TV, by what the service says of it.
    bool joiningTv() const { return m_joiningTv; }
    // Opened from settings: no pairing yet, a code is asked for.
    bool needsCode() const { return m_token.isEmpty(); }
    QString codeError() const { return m_codeInvalid ? codeInvalidText() : QString(); }

    // The dialog shown once the TV is connected: "TV connected", "<name> is now signed in
    // to Solvane." and "Done".
    static DialogRequest* connectedDialog(const QString& tvName, bool tv);

    // Loads the pairing; called by the view once it is shown, and by the error view's retry.
    Q_INVOKABLE void reload();
    // The code another device shows, typed in: loads that pairing, or says the code cannot be one.
    Q_INVOKABLE void submitCode(const QString& typed);
    Q_INVOKABLE void select(const QString& uuid);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    // The steps behind the invokables, awaitable for tests.
    QCoro::Task<> load();
    QCoro::Task<> connectTv();

signals:
    void tokenChanged();
    void stateChanged();
    void selectionChanged();
    void codeErrorChanged();

protected:
    void retranslate() override;

private:
    void apply(const QJsonObject& answer);

    QString m_token;
    bool m_loading = true;
    bool m_confirming = false;
    QString m_error;
    bool m_loadFailed = false;
    // None when the service named no TV.
    std::optional<QString> m_tvName;
    std::optional<QString> m_selected;
    bool m_joiningTv = true;
    bool m_codeInvalid = false;
    PairingProfileModel* m_profiles;
    int m_generation = 0;
};

} // namespace solvane
