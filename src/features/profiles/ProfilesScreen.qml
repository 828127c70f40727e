pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Profiles
import Solvane.Screen
import Solvane.Controls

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
        title: qsTr("My IPTV Profiles")
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.state === ProfilesController.Loading
    }
    // Made when needed rather than hidden: an empty state that starts hidden would not show
    // its action. (Loaders take files here: inline components cannot be loaded in this file.)
    Loader {
        anchors.fill: parent
        active: controller.state === ProfilesController.Error
        source: Qt.resolvedUrl("ProfilesErrorView.qml")
        onLoaded: {
            const view = item as ProfilesErrorView;
            view.message = Qt.binding(() => controller.errorText);
            view.retryClicked.connect(controller.invalidate);
        }
    }
    Loader {
        anchors.fill: parent
        active: controller.state === ProfilesController.Data && controller.empty
        source: Qt.resolvedUrl("NoProfilesView.qml")
        onLoaded: (item as NoProfilesView).addClicked.connect(controller.addProfile)
    }

    ListView {
        id: list

        objectName: "profileList"
        anchors.fill: parent
        // Where a card reaches the floating button's corner (narrow windows), the list ends
        // above the button and the messages shown there, so neither ever covers a card.
        anchors.bottomMargin: Math.min(720, width - 32) + 2 * (fab.width + 24) > width ? fab.height + 40 : 0
        visible: controller.state === ProfilesController.Data && !controller.empty
        model: controller.profiles
        spacing: 12
        topMargin: 16
        // Room below the last card so the floating button never covers its buttons.
        bottomMargin: anchors.bottomMargin > 0 ? 16 : 104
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
            required property string importText
            required property bool isOpen
            required property string guideText
            required property bool guideMissing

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
                importText: row.importText
                isOpen: row.isOpen
                guideText: row.guideText
                guideMissing: row.guideMissing
                onEditClicked: controller.edit(row.uuid)
                onGuideClicked: controller.edit(row.uuid)
                onOpenClicked: controller.open(row.uuid)
                onRefreshClicked: controller.refresh(row.uuid)
                onSetDefaultClicked: controller.setDefault(row.uuid)
                onDeleteClicked: controller.remove(row.uuid)
            }
        }
    }

    SvFloatingButton {
        id: fab

        objectName: "addProfileFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "list-add-symbolic"
        text: qsTr("Add Profile")
        onClicked: controller.addProfile()
    }
}
