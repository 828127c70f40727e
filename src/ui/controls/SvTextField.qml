pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.Style

// A filled text input with a label that floats above the text when focused or filled, and an
// optional icon at the start. In Arabic everything mirrors: the icon sits on the right and the
// label, hint and text start beside it.
T.TextField {
    id: control

    property string label
    // An SvIcon name (or a single character) drawn at the start of the field.
    property string iconName
    // An "×" at the end while there is text; a press empties the field.
    property bool clearable: false
    // Room kept clear at the end for something else drawn there (a reveal button, say).
    property real endInset: 0

    readonly property bool floating: control.activeFocus || control.length > 0 || control.preeditText.length > 0
    // Padding is given as left and right and does not follow the reading direction by itself:
    // the icon's side is the start, the right in Arabic.
    readonly property bool rightToLeft: control.LayoutMirroring.enabled
    readonly property real startPadding: control.iconName.length > 0 ? 48 : 14
    readonly property real endPadding: (control.clearable ? 44 : 14) + control.endInset

    implicitWidth: Math.max(implicitBackgroundWidth, 240)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    leftPadding: control.rightToLeft ? control.endPadding : control.startPadding
    rightPadding: control.rightToLeft ? control.startPadding : control.endPadding
    topPadding: control.label.length > 0 ? 24 + Style.theme.densityVertical * 2 : 16
    bottomPadding: Math.max(6, 10 + Style.theme.densityVertical * 2)

    color: Style.theme.onSurface
    selectionColor: Style.theme.primary
    selectedTextColor: Style.theme.onPrimary
    placeholderTextColor: Style.theme.inputHintColor
    font.pixelSize: 15 * Style.textScale
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft

    // Anchored to the left, which mirrors to the right in Arabic.
    SvIcon {
        objectName: "fieldIcon"
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: control.iconName.length > 0
        name: control.iconName
        size: 20
        color: control.activeFocus ? Style.theme.primary : Style.theme.inputHintColor
    }

    // At the end: the right, the left in Arabic.
    T.Button {
        objectName: "fieldClear"
        anchors.right: parent.right
        anchors.rightMargin: 8 + control.endInset
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        visible: control.clearable && control.length > 0
        focusPolicy: Qt.NoFocus
        Accessible.name: qsTr("Clear")
        onClicked: {
            control.clear();
            control.textEdited();
        }

        contentItem: SvIcon {
            name: "edit-delete-remove"
            size: 14
            color: Style.theme.inputHintColor
        }
        background: Rectangle {
            radius: width / 2
            color: parent.down ? Style.theme.splash : parent.hovered ? Style.theme.highlight : "transparent"
        }
    }

    // The hint shows only while the label floats (otherwise the label sits in its place).
    Text {
        objectName: "fieldHint"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        textFormat: Text.PlainText
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        visible: control.length === 0 && control.preeditText.length === 0
                 && (control.floating || control.label.length === 0)
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    background: Rectangle {
        implicitHeight: 56 + Style.theme.densityVertical * 4
        radius: Style.theme.inputRadius
        color: Style.theme.inputFill
        border.width: control.activeFocus ? Style.theme.inputFocusedBorderWidth
                      : control.enabled ? Style.theme.inputBorderWidth : 0
        border.color: control.activeFocus ? Style.theme.inputFocusedBorderColor : Style.theme.inputBorderColor

        Text {
            objectName: "fieldLabel"
            x: control.leftPadding
            width: parent.width - control.leftPadding - control.rightPadding
            y: control.floating ? 7 : (parent.height - height) / 2
            textFormat: Text.PlainText
            text: control.label
            visible: control.label.length > 0
            font.pixelSize: (control.floating ? 12 : 15) * Style.textScale
            color: control.activeFocus ? Style.theme.primary : Style.theme.inputHintColor
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight

            Behavior on y {
                NumberAnimation { duration: 120 }
            }
        }
    }
}
