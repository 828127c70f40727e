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

// The approving side of TV pairing, opened by the link the TV shows. This device approves
// with the token it already holds (every device belongs to an account), shows the TV's
// name, lets the user choose the profile the TV should use, and confirms.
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
public:
    // In the display language.
    static QString notSignedInText();
    static QString loadFailedText();
    static QString connectFailedText();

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

    // The dialog shown once the TV is connected: "TV connected", "<name> is now signed in
    // to Solvane." and "Done".
    static DialogRequest* connectedDialog(const QString& tvName);

    // Loads the pairing; called by the view once it is shown, and by the error view's retry.
    Q_INVOKABLE void reload();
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
    PairingProfileModel* m_profiles;
    int m_generation = 0;
};

} // namespace solvane
