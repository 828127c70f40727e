pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Updates
import Solvane.Screen
import Solvane.Controls

// A newer version, as a sheet rising from the bottom of the window. The mandatory form has
// no "Later", no drag handle and cannot be closed; the optional form closes by "Later", a
// tap outside, the back action or a drag downwards. "Update now" opens the update's address
// and leaves the sheet open.
RequestPopup {
    id: sheet

    readonly property bool mandatory: sheet.request.details.mandatory === true

    objectName: "updateSheet"
    anchors.centerIn: undefined
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - implicitHeight + dragOffset : 0
    width: parent ? Math.min(640, parent.width) : 640
    topPadding: sheet.mandatory ? 28 : 12
    bottomPadding: 28
    leftPadding: 28
    rightPadding: 28

    property real dragOffset: 0

    background: Rectangle {
        color: App.theme.surface
        radius: 24
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    enter: Transition {
        NumberAnimation { property: "dragOffset"; from: sheet.height; to: 0; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    contentItem: ColumnLayout {
        // Built before the popup reaches the overlay: mirrored from the start, so its rows are
        // laid out in the reading direction the first time (see BottomSheet).
        LayoutMirroring.enabled: App.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 14

        Rectangle {
            objectName: "dragHandle"
            visible: !sheet.mandatory
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            implicitWidth: 36
            implicitHeight: 4
            radius: 2
            color: App.theme.mutedColor
            opacity: 0.6

            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return;
                    if (sheet.dragOffset > sheet.height / 4)
                        sheet.request.reject();
                    else
                        sheet.dragOffset = 0;
                }
            }
        }
        RowLayout {
            spacing: 12

            SvIcon {
                name: "download"
                size: 28
                color: App.theme.primary
            }
            Text {
                objectName: "dialogTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: sheet.request.title
                color: App.theme.textColor
                font.pixelSize: 22 * App.textScale
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignLeft
            }
        }
        Text {
            objectName: "versionLine"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: sheet.request.details.versionLine
            color: App.theme.primary
            font.pixelSize: 15 * App.textScale
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "releaseNotes"
            Layout.fillWidth: true
            Layout.maximumHeight: 240
            visible: text.length > 0
            textFormat: Text.PlainText
            text: sheet.request.text
            color: App.theme.textColor
            font.pixelSize: 14 * App.textScale
            lineHeight: 1.25
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "installHint"
            Layout.fillWidth: true
            visible: text.length > 0
            textFormat: Text.PlainText
            text: sheet.request.details.installHint || ""
            color: App.theme.textColor
            font.pixelSize: 14 * App.textScale
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.topMargin: 8
            spacing: 12

            SvButton {
                objectName: "laterButton"
                visible: !sheet.mandatory
                Layout.fillWidth: true
                kind: "outlined"
                text: sheet.request.rejectText
                onClicked: sheet.request.reject()
            }
            GradientButton {
                objectName: "updateNowButton"
                Layout.fillWidth: true
                expand: true
                iconName: "download"
                label: sheet.request.acceptText
                pressAction: () => sheet.request.trigger("update")
            }
        }
    }
}
