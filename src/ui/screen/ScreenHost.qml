pragma ComponentBehavior: Bound
import QtQuick
import Solvane.Shell
import Solvane.Screen

// Speaks for a screen's controller: its transient messages go to the window's message bar,
// its dialogs and sheets are shown by the view made for their kind and answered back.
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

    // A screen's own kinds first, then the kinds features registered, then the framework's.
    function componentFor(request: DialogRequest): Component {
        if (host.extraKinds[request.kind] !== undefined)
            return host.extraKinds[request.kind];
        if (request.view.toString() !== "")
            return Qt.createComponent(request.view);
        return request.kind === "progress" ? progressDialog : confirmDialog;
    }

    function show(request: DialogRequest) {
        const component = host.componentFor(request);
        const dialog = component.status === Component.Ready ? component.createObject(host, { request: request }) : null;
        if (dialog) {
            dialog.open();
        } else {
            console.warn("ScreenHost: no dialog for", request.kind, component.errorString());
            request.release();
        }
    }

    Component {
        id: confirmDialog
        ConfirmDialog {}
    }
    Component {
        id: progressDialog
        ProgressDialog {}
    }
}
