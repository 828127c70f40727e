pragma ComponentBehavior: Bound
import QtQuick
import Solvane.App
import Solvane.Features

// Speaks for a screen's controller: its transient messages go to the window's message bar,
// its dialogs and sheets are shown by the component made for their kind and answered back.
// Every screen has one:  ScreenHost { controller: controller }
Item {
    id: host

    property QtObject controller
    // Components for kinds of one screen's own: {"kind": component}. Each gets `request`.
    property var extraKinds: ({})

    Connections {
        target: host.controller
        ignoreUnknownSignals: true

        function onMessageRequested(text: string) {
            App.showMessage(text);
        }
        function onDialogRequested(request: DialogRequest) {
            host.show(request);
        }
    }

    function componentFor(kind: string): Component {
        if (host.extraKinds[kind] !== undefined)
            return host.extraKinds[kind];
        switch (kind) {
        case "progress": return progressDialog;
        case "maintenance": return maintenanceDialog;
        case "update": return updateSheet;
        default: return confirmDialog;
        }
    }

    function show(request: DialogRequest) {
        const dialog = host.componentFor(request.kind).createObject(host, { request: request });
        if (dialog)
            dialog.open();
        else
            console.warn("ScreenHost: no dialog for", request.kind);
    }

    Component {
        id: confirmDialog
        ConfirmDialog {}
    }
    Component {
        id: progressDialog
        ProgressDialog {}
    }
    Component {
        id: maintenanceDialog
        MaintenanceDialog {}
    }
    Component {
        id: updateSheet
        UpdateSheet {}
    }
}
