#include "features/profiles/ProfilesController.h"

#include "lib/core/network/ApiFailure.h"
#include "lib/core/util/Async.h"
#include "lib/services/PlaylistFile.h"
#include "lib/services/ProfilesRepository.h"
#include "ui/screen/DialogRequest.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfiles, "solvane.profiles")

namespace solvane {

QString ProfilesController::refreshingText() {
    return tr("Refreshing playlist in the background…");
}

ProfilesController::ProfilesController(QObject* parent)
    : ProfilesController(ServiceContainer::current(), parent) {}

ProfilesController::ProfilesController(ServiceContainer* container, QObject* parent)
    : ScreenController(container, parent), m_model(new ProfileListModel(this)) {
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ProfilesController::stateChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ProfilesController::stateChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ProfilesController::stateChanged);
    m_importPoll.setSingleShot(true);
    m_importPoll.setInterval(container->options().timings.importPoll);
    connect(&m_importPoll, &QTimer::timeout, this, &ProfilesController::invalidate);
    ObservableString* active = container->activeProfileProvider();
    m_model->setOpenUuid(active->value());
    connect(active, &ObservableString::valueChanged, this,
            [this, active] { m_model->setOpenUuid(active->value()); });
}

void ProfilesController::start() {
    if (!m_started) {
        m_started = true;
        invalidate();
    }
}

void ProfilesController::invalidate() {
    runDetached(this, loadProfiles(), "Loading profiles");
}

QCoro::Task<> ProfilesController::loadProfiles() {
    QPointer<ProfilesController> self(this);
    const int generation = ++m_generation;
    ++m_pending;
    std::optional<QList<IptvProfileModel>> list;
    QString error;
    try {
        list = co_await container()->profilesRepositoryProvider()->list();
    } catch (...) {
        error = solvane::errorText(lcProfiles(), "Loading the profiles", std::current_exception());
    }
    if (!self) {
        co_return;
    }
    --m_pending;
    if (generation != m_generation) {
        co_return; // a newer query is on its way
    }
    if (list) {
        m_model->assign(*list);
        if (m_model->anyImporting()) {
            m_importPoll.start();
        }
        m_state = Data;
        m_errorText.clear();
    } else {
        m_state = Error;
        m_errorText = error;
    }
    emit stateChanged();
}

void ProfilesController::addProfile() {
    pushForm(QStringLiteral("/profiles/add"), {});
}

void ProfilesController::edit(const QString& uuid) {
    pushForm(QStringLiteral("/profiles/edit"), QVariantMap{{QStringLiteral("edit"), uuid}});
}

void ProfilesController::pushForm(const QString& location, const QVariant& extra) {
    Router* routes = router();
    const int below = routes->depth();
    routes->push(location, extra);
    // However the add page closes (created, back button, Escape), the list is queried again.
    auto watch = std::make_shared<QMetaObject::Connection>();
    *watch = connect(routes, &Router::stackChanged, this, [this, routes, below, watch] {
        if (routes->depth() <= below) {
            disconnect(*watch);
            invalidate();
        }
    });
}

void ProfilesController::open(const QString& uuid) {
    container()->activeProfileProvider()->setValue(uuid);
    router()->go(QStringLiteral("/home"));
}

void ProfilesController::refresh(const QString& uuid) {
    runDetached(this, refreshProfile(uuid), "Refreshing a profile");
}
void ProfilesController::setDefault(const QString& uuid) {
    runDetached(this, makeDefault(uuid), "Choosing the default");
}
void ProfilesController::remove(const QString& uuid) {
    runDetached(this, removeProfile(uuid), "Deleting a profile");
}

void ProfilesController::fail(const std::exception_ptr& error, const char* action) {
    // Shown rather than lost: the card stays as it was and the list is not queried again.
    showMessage(solvane::errorText(lcProfiles(), action, error));
}

DialogRequest* ProfilesController::lostFileQuestion(const QString& fileName) {
    auto* request = new DialogRequest(QStringLiteral("confirm"));
    return request->setWords([fileName](DialogRequest* r) {
        r->setTitle(tr("Where is the playlist file?"))
            ->setText(tr("\"%1\" is no longer where it was on this computer. Choose it again, or import the "
                         "copy the service keeps.")
                          .arg(fileName))
            ->setButtons(tr("Choose the file"), tr("Use the service's copy"));
    });
}

QCoro::Task<> ProfilesController::refreshProfile(QString uuid) {
    QPointer<ProfilesController> self(this);
    ProfilesRepository* profiles = container()->profilesRepositoryProvider();
    try {
        const std::optional<IptvProfileModel> profile = m_model->find(uuid);
        if (profile && profile->type == QLatin1String("m3u_file")) {
            // The file on this computer is the source: sent again when it changed.
            const FileRefreshPlan plan = co_await planFileRefresh(container()->databaseProvider(), *profile);
            if (!self) {
                co_return;
            }
            if (plan.action == FileRefreshPlan::AskForFile) {
                const bool choose = co_await ask(lostFileQuestion(QFileInfo(plan.file.path).fileName()));
                if (!self) {
                    co_return;
                }
                if (choose) {
                    pushForm(QStringLiteral("/profiles/edit"),
                             QVariantMap{{QStringLiteral("edit"), uuid},
                                         {QStringLiteral("lostFile"), plan.file.path}});
                    co_return;
                }
            } else if (plan.action == FileRefreshPlan::SendAgain) {
                const UploadedPlaylist uploaded =
                    co_await profiles->uploadPlaylist(plan.file.data, QFileInfo(plan.file.path).fileName());
                ProfileChanges changes;
                changes.source.fileId = uploaded.fileId;
                co_await profiles->update(uuid, changes);
                LocalPlaylistFile kept = plan.file;
                kept.data.clear();
                co_await rememberPlaylistFile(container()->databaseProvider(), uuid, kept);
                if (self) {
                    showMessage(tr("The playlist file changed — sending it and importing it again…"));
                    invalidate();
                }
                co_return;
            }
        }
        co_await profiles->refresh(uuid);
        if (self) {
            showMessage(refreshingText());
            // The card follows the import from its queued state to its counts.
            invalidate();
        }
    } catch (const PlaylistFileError& e) {
        if (self) {
            showMessage(e.message());
        }
    } catch (const std::exception&) {
        if (self) {
            fail(std::current_exception(), "Refreshing a profile");
        }
    }
}

QCoro::Task<> ProfilesController::makeDefault(QString uuid) {
    QPointer<ProfilesController> self(this);
    try {
        co_await container()->profilesRepositoryProvider()->setDefault(uuid);
        if (self) {
            invalidate();
        }
    } catch (const std::exception&) {
        if (self) {
            fail(std::current_exception(), "Choosing the default");
        }
    }
}

DialogRequest* ProfilesController::deleteConfirmation(const QString& profileName) {
    auto* request = new DialogRequest(QStringLiteral("confirm"));
    return request->setDestructive(true)->setWords([profileName](DialogRequest* r) {
        r->setTitle(tr("Delete profile?"))
            ->setText(
                tr("This removes \"%1\" and its cached content. Cloud favorites remain in your account.")
                    .arg(profileName))
            ->setButtons(tr("Delete"), QCoreApplication::translate("DialogRequest", "Cancel"));
    });
}

QCoro::Task<> ProfilesController::removeProfile(QString uuid) {
    QPointer<ProfilesController> self(this);
    const std::optional<IptvProfileModel> profile = m_model->find(uuid);
    if (!profile) {
        co_return;
    }
    const bool confirmed = co_await ask(deleteConfirmation(profile->name));
    if (!self || !confirmed) {
        co_return;
    }
    try {
        co_await container()->profilesRepositoryProvider()->deleteProfile(uuid);
        if (self) {
            invalidate();
        }
    } catch (const std::exception&) {
        if (self) {
            fail(std::current_exception(), "Deleting a profile");
        }
    }
}

} // namespace solvane
