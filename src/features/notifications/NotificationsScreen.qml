import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Notifications
import Solvane.Screen
import Solvane.Controls

// The account's notifications, newest first; pull down to refresh, tap to read one whole.
Page {
    id: page

    property var extra

    background: null

    NotificationsController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: controller.start()

    // Its own bar rather than PageHeader: the unread badge sits right after the title.
    header: Rectangle {
        implicitHeight: 64 + App.theme.densityVertical * 4
        color: App.theme.titleBarBackground

        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 12
            spacing: 8

            SvButton {
                objectName: "backButton"
                visible: App.router.depth > 1
                Layout.leftMargin: 8
                kind: "text"
                iconName: "go-previous-symbolic"
                Accessible.name: qsTr("Back")
                onClicked: App.router.back()
            }
            Text {
                objectName: "titleBarTitle"
                Layout.leftMargin: App.router.depth > 1 ? 0 : 20
                textFormat: Text.PlainText
                text: qsTr("Notifications")
                color: App.theme.titleBarForeground
                font.pixelSize: App.theme.titleBarFontSize * App.textScale
                font.weight: Font.ExtraBold
                font.letterSpacing: App.theme.titleBarLetterSpacing
                horizontalAlignment: Text.AlignLeft
            }
            UnreadBadge {
                objectName: "titleBadge"
                count: controller.unreadCount
                text: controller.badgeText
                fontSize: 12
            }
            Item {
                Layout.fillWidth: true
            }
            SvButton {
                objectName: "markAllRead"
                visible: controller.unreadCount > 0
                kind: "text"
                text: qsTr("Mark all read")
                onClicked: controller.markAllRead()
            }
        }
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.status === NotificationsController.Loading
    }
    // The error and the empty view scroll as a page of their own, so pulling down refreshes
    // them too.
    Flickable {
        id: states

        objectName: "notificationsStates"
        anchors.fill: parent
        visible: controller.status === NotificationsController.Error
                 || (controller.status === NotificationsController.Ready && list.count === 0)
        contentWidth: width
        contentHeight: height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        onDragEnded: {
            if (states.contentY < states.originY - 72 && !controller.refreshing)
                controller.refresh();
        }

        PullToRefreshHint {
            flickable: states
        }
        ErrorView {
            objectName: "notificationsError"
            width: states.width
            height: states.height
            visible: controller.status === NotificationsController.Error
            message: controller.errorText
            retryAction: controller.retry
        }
        EmptyState {
            objectName: "notificationsEmpty"
            width: states.width
            height: states.height
            visible: controller.status === NotificationsController.Ready && list.count === 0
            icon: "help-about-symbolic"
            title: qsTr("You are all caught up")
            message: qsTr("New notifications will show up here.")
        }
        SvBusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            visible: controller.refreshing
            running: controller.refreshing
        }
    }

    ListView {
        id: list

        objectName: "notificationList"
        anchors.fill: parent
        visible: controller.status === NotificationsController.Ready && list.count > 0
        model: controller.items
        spacing: 10
        topMargin: 16
        bottomMargin: 32
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        // Pull down past the top to refresh.
        onDragEnded: {
            if (list.contentY < list.originY - list.topMargin - 72 && !controller.refreshing)
                controller.refresh();
        }
        header: Item {
            width: list.width
            height: controller.refreshing ? 40 : 0
            SvBusyIndicator {
                anchors.centerIn: parent
                visible: controller.refreshing
                running: controller.refreshing
            }
        }

        delegate: NotificationCard {
            required property int index

            width: Math.min(720, list.width - (list.width >= 720 ? 48 : 32))
            x: (list.width - width) / 2
            onClicked: controller.open(index)
        }
    }
}
