pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style
import Solvane.Controls

// A title, a text and one or two buttons: "rejectText" (text button) and "acceptText"
// (filled, in the error colour when the request is destructive).
RequestPopup {
    id: dialog

    objectName: "confirmDialog"
    // Enter answers yes, except where yes destroys something.
    initialFocus: dialog.request.destructive && rejectButton.visible ? rejectButton : acceptButton

    contentItem: ColumnLayout {
        // Built before the popup reaches the overlay: mirrored from the start, so its rows are
        // laid out in the reading direction the first time (see BottomSheet).
        LayoutMirroring.enabled: Style.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 16

        Text {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            text: dialog.request.title
            textFormat: Text.PlainText
            color: Style.theme.textColor
            font.pixelSize: 20 * Style.textScale
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "dialogText"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.request.text
            textFormat: Text.PlainText
            color: Style.theme.mutedColor
            font.pixelSize: 15 * Style.textScale
            lineHeight: 1.2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8

            SvButton {
                id: rejectButton

                objectName: "dialogReject"
                visible: dialog.request.rejectText.length > 0
                kind: "text"
                text: dialog.request.rejectText
                onClicked: dialog.request.reject()
            }
            SvButton {
                id: acceptButton

                objectName: "dialogAccept"
                kind: "filled"
                text: dialog.request.acceptText
                onClicked: dialog.request.accept()

                background: Rectangle {
                    implicitHeight: 40
                    radius: Style.theme.filledButtonRadius
                    color: dialog.request.destructive ? Style.theme.error : Style.theme.filledButtonBackground
                    opacity: acceptButton.down ? 0.8 : 1

                    SvFocusRing {
                        target: acceptButton
                        cornerRadius: parent.radius
                    }
                }
            }
        }
    }
}
