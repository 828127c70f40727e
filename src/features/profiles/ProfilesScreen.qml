pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.App
import Solvane.Features
import Solvane.Widgets

// The user's IPTV profiles, one card each, and the way to add another.
Page {
    id: page

    property var extra

    background: null

    ProfilesController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: controller.start()

    header: PageHeader {
        title: "My IPTV Profiles"
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.state === ProfilesController.Loading
    }
    ErrorView {
        objectName: "profilesError"
        anchors.fill: parent
        visible: controller.state === ProfilesController.Error
        message: controller.errorText
        retryAction: () => controller.invalidate()
    }
    EmptyState {
        objectName: "profilesEmpty"
        anchors.fill: parent
        visible: controller.state === ProfilesController.Data && controller.empty
        icon: "\u2295"
        title: "No IPTV profiles yet"
        message: "Add your first Xtream Codes or M3U profile to start watching."

        GradientButton {
            objectName: "emptyAddButton"
            iconName: "add"
            label: "Add IPTV Profile"
            pressAction: () => controller.addProfile()
        }
    }

    ListView {
        id: list

        objectName: "profileList"
        anchors.fill: parent
        visible: controller.state === ProfilesController.Data && !controller.empty
        model: controller.profiles
        spacing: 12
        topMargin: 16
        // Room below the last card so the floating button never covers its buttons.
        bottomMargin: 104
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: row

            required property string uuid
            required property string name
            required property string typeLabel
            required property bool active
            required property string statusLabel
            required property bool isDefault
            required property string channelCount
            required property string movieCount
            required property string seriesCount
            required property string lastSync

            width: list.width
            implicitHeight: card.implicitHeight

            ProfileCard {
                id: card

                width: Math.min(720, row.width - 32)
                x: (row.width - width) / 2
                uuid: row.uuid
                name: row.name
                typeLabel: row.typeLabel
                active: row.active
                statusLabel: row.statusLabel
                isDefault: row.isDefault
                channelCount: row.channelCount
                movieCount: row.movieCount
                seriesCount: row.seriesCount
                lastSync: row.lastSync
                onOpenClicked: controller.open(row.uuid)
                onRefreshClicked: controller.refresh(row.uuid)
                onSetDefaultClicked: controller.setDefault(row.uuid)
                onDeleteClicked: controller.remove(row.uuid)
            }
        }
    }

    SvFloatingButton {
        objectName: "addProfileFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "add"
        text: "Add Profile"
        onClicked: controller.addProfile()
    }
}
