pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Solvane.Style
import Solvane.Controls
import Solvane.Screen

// The search field of every browsing screen, bound to a controller's DebouncedSearch:
// typing settles into a query after the debounce, Enter runs it at once (again, if it did
// not change), the clear button empties it. Magnifier at the start, clear at the end, in
// either reading direction.
TextField {
    id: field

    required property DebouncedSearch search
    // Padding does not follow the reading direction by itself: the clear button's side keeps
    // a gap so typed text never runs up against it, in Arabic as in English.
    readonly property bool rightToLeft: field.LayoutMirroring.enabled
    // Where Ctrl+F and "/" go on the screen that shows it.
    readonly property bool screenSearch: true

    objectName: "searchField"
    placeholderText: Style.strings ? Style.strings.t("search") : ""
    horizontalAlignment: TextInput.AlignLeft
    placeholderTextColor: Style.theme.inputHintColor
    color: Style.theme.textColor
    text: field.search.text
    inputMethodHints: Qt.ImhNoPredictiveText
    leftPadding: field.rightToLeft ? 56 : 44
    rightPadding: field.rightToLeft ? 44 : 56
    topPadding: 12
    bottomPadding: 12
    font.pixelSize: Math.round(15 * Style.textScale)
    onTextEdited: field.search.text = field.text
    onAccepted: field.search.submit()
    background: Rectangle {
        radius: 12
        color: Style.theme.inputFill
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Style.theme.inputFocusedBorderColor : Style.theme.inputBorderColor
    }

    SvIcon {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "edit-find-symbolic"
        size: 20
        color: Style.theme.mutedColor
    }

    SvButton {
        objectName: "clearSearch"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: field.search.hasText
        kind: "text"
        iconName: "edit-delete-remove"
        toolTip: qsTr("Clear the search")
        Accessible.name: qsTr("Clear")
        onClicked: field.search.clear()

        SvFocusRing {
            cornerRadius: 8
        }
    }
}
