pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Player

// What the player shows when a stream will not play: what it was (logo and name), why, and
// the ways on: retry (busy while it tries), back, and for channels the neighbours. Always on
// the player's black, so in white whatever the style.
Item {
    id: root

    required property PlayerController controller

    implicitHeight: column.implicitHeight

    // A white outlined button with a label; Tab reaches it, a click leaves the keys with the player.
    component ErrorButton: AbstractButton {
        id: button

        property bool busy: false

        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Accessible.name: button.text
        leftPadding: 20
        rightPadding: 20
        topPadding: 10
        bottomPadding: 10
        contentItem: Row {
            spacing: 8
            BusyIndicator {
                visible: button.busy
                running: button.busy
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                palette.dark: "white"
            }
            Label {
                textFormat: Text.PlainText
                text: button.text
                color: "white"
                font.pixelSize: 15 * App.textScale
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: height / 2
            color: button.hovered && button.enabled ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, button.enabled ? 0.7 : 0.35)

            // The keyboard's place: a second ring outside the outline.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                visible: button.visualFocus
                radius: height / 2
                color: "transparent"
                border.width: 2
                border.color: "white"
            }
        }
    }

    ColumnLayout {
        id: column

        width: parent.width
        spacing: 12

        Image {
            objectName: "playerErrorLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 72
            Layout.preferredWidth: 128
            visible: root.controller.poster.length > 0 && status === Image.Ready
            source: root.controller.poster
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 144
        }
        Label {
            objectName: "playerErrorTitle"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: root.controller.heading
            color: "white"
            font.bold: true
            font.pixelSize: 20 * App.textScale
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            objectName: "playerErrorText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: root.controller.errorText
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 15 * App.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            spacing: 12

            ErrorButton {
                objectName: "playerErrorBack"
                text: qsTr("Back")
                onClicked: root.controller.leave()
            }
            ErrorButton {
                objectName: "retryButton"
                text: root.controller.retrying ? qsTr("Retrying…") : qsTr("Retry")
                busy: root.controller.retrying
                enabled: !root.controller.retrying
                onClicked: root.controller.retry()
            }
            // What this player cannot play another may.
            ErrorButton {
                id: externalButton
                objectName: "playerErrorExternal"
                visible: root.controller.canOpenExternally
                text: qsTr("Open in external player")
                onClicked: externalMenu.open()

                ExternalPlayerMenu {
                    id: externalMenu
                    objectName: "externalMenu"
                    controller: root.controller
                    y: externalButton.height + 4
                    // Its start under the button's start, on either side.
                    x: externalButton.mirrored ? externalButton.width - externalMenu.width : 0
                }
            }
        }
        // The neighbours of a channel, on a line of their own to fit a narrow window.
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            visible: root.controller.canSwitchChannels
            spacing: 12

            ErrorButton {
                objectName: "playerErrorPrevious"
                visible: root.controller.canSwitchChannels
                text: qsTr("Previous channel")
                onClicked: root.controller.previousChannel()
            }
            ErrorButton {
                objectName: "playerErrorNext"
                visible: root.controller.canSwitchChannels
                text: qsTr("Next channel")
                onClicked: root.controller.nextChannel()
            }
        }
    }
}
