#pragma once

// A service container over a fresh database in a temporary folder, talking to a scripted
// FakeService, and a recorder of what a screen controller shows. Header-only, for the
// controller tests of every screen.

#include "ClientFixture.h"
#include "FakeService.h"
#include "TestHelpers.h"

#include "lib/core/database/SecureStore.h"
#include "lib/core/network/ApiClient.h"
#include "lib/core/sync/SyncEngine.h"
#include "ui/screen/DialogRequest.h"
#include "ui/screen/ScreenController.h"
#include "ui/shell/ObservableValue.h"
#include "ui/shell/Router.h"
#include "ui/shell/ServiceContainer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace solvane::test {

struct ScreenFixture {
    // `adjust` sets what a test needs beyond these options (its clock, its timings).
    explicit ScreenFixture(const std::function<void(ContainerOptions&)>& adjust = {}) {
        QVERIFY2(dir.isValid(), "temporary folder");
        QVERIFY2(fake.start(), "fake service could not listen");
        ContainerOptions options;
        options.databasePath = dir.filePath(QStringLiteral("solvane.sqlite"));
        options.apiBaseUrl = fake.baseUrl();
        options.timings = fastTimings();
        options.keyStore = TokenProtector::KeyStore::FileOnly;
        options.themeAnimationMs = 0;
        if (adjust) {
            adjust(options);
        }
        container = std::make_unique<ServiceContainer>(options);
    }
    ~ScreenFixture() {
        // Requests still waiting fail at once; a sync flush started by a screen then ends
        // before the services it runs on go away.
        fake.stop();
        if (container->createdServices().contains(QStringLiteral("syncEngine"))) {
            spinUntil([this] { return !container->syncEngineProvider()->isBusy(); });
        }
        container.reset();
    }

    Router* router() const { return container->routerProvider(); }
    // Every request sent has been answered and its answer taken (see requestsSettled()).
    bool settled() const { return requestsSettled(container->apiClientProvider()); }
    ObservableString* activeProfile() const { return container->activeProfileProvider(); }
    void storeDeviceToken() {
        await(container->secureStoreProvider()->setDeviceToken(QStringLiteral("device-token")));
    }

    QTemporaryDir dir;
    FakeService fake;
    std::unique_ptr<ServiceContainer> container;
};

// What a controller asked the user: its messages and dialogs, in order. `answer`, when set,
// answers each dialog as soon as it is shown.
struct ScreenRecorder {
    explicit ScreenRecorder(ScreenController* controller) {
        QObject::connect(controller, &ScreenController::messageRequested, controller,
                         [this](const QString& text) { messages.append(text); });
        QObject::connect(controller, &ScreenController::dialogRequested, controller,
                         [this](DialogRequest* request) {
                             dialogs.append(request);
                             if (answer) {
                                 answer(request);
                             }
                         });
    }
    QStringList messages;
    QList<QPointer<DialogRequest>> dialogs;
    std::function<void(DialogRequest*)> answer;
};

} // namespace solvane::test
