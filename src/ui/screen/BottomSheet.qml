pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Style
import Solvane.Controls
import Solvane.Screen

// A modal sheet rising from the bottom of the window, for a DialogRequest. Two sizes:
//  - openFraction 0 (the default): as tall as its content, at most maxFraction of the window
//    (1: the full height); content taller than that scrolls;
//  - openFraction > 0: opens at that part of the window's height and is dragged by its handle
//    between minFraction and maxFraction; let go well below minFraction, it closes.
// Only the second kind has a drag handle (`draggable`): nothing else of a sheet drags.
// Closing by drag, a tap outside or the back action answers no. The content goes inside:
//   BottomSheet { openFraction: 0.6; minFraction: 0.4; maxFraction: 0.92; ListView {...} }
// A child that fills the sheet uses anchors.fill: parent; one sized by its content gives
// an implicitHeight.
RequestPopup {
    id: sheet

    property real openFraction: 0
    property real minFraction: 0
    property real maxFraction: 1
    property bool draggable: sheet.openFraction > 0
    default property alias content: body.data

    // The sheet's share of the window now (moves while dragged), and the drag of a
    // content-sized sheet.
    property real fraction: sheet.openFraction
    property real dragOffset: 0
    readonly property real available: parent ? parent.height : 600
    readonly property real fitHeight: Math.min(body.implicitHeight + handle.height + sheet.topPadding + sheet.bottomPadding,
                                               sheet.available * sheet.maxFraction)

    objectName: "bottomSheet"
    anchors.centerIn: undefined
    width: parent ? Math.min(720, parent.width) : 720
    height: sheet.openFraction > 0 ? sheet.available * sheet.fraction : sheet.fitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: sheet.available - sheet.height + sheet.dragOffset
    topPadding: sheet.draggable ? 8 : 20
    bottomPadding: 16
    leftPadding: 20
    rightPadding: 20

    background: Rectangle {
        color: Style.theme.surface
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
        // A popup's content is built before the popup reaches the overlay, so it would first
        // be laid out left to right; nested rows whose size then stays the same keep that order.
        // Mirrored from the moment it is made, it is laid out once, in the reading direction.
        LayoutMirroring.enabled: Style.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 0

        Item {
            id: handle
            objectName: "dragHandle"
            Layout.fillWidth: true
            implicitHeight: sheet.draggable ? 24 : 0
            visible: sheet.draggable

            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Style.theme.mutedColor
                opacity: 0.6
            }

            DragHandler {
                property real startFraction: 0
                target: null
                xAxis.enabled: false
                onActiveChanged: {
                    if (active) {
                        startFraction = sheet.fraction;
                        return;
                    }
                    if (sheet.openFraction > 0) {
                        if (sheet.fraction < sheet.minFraction - 0.08)
                            sheet.request.reject();
                        else
                            sheet.fraction = Math.max(sheet.minFraction, Math.min(sheet.maxFraction, sheet.fraction));
                    } else if (sheet.dragOffset > sheet.height / 4) {
                        sheet.request.reject();
                    } else {
                        sheet.dragOffset = 0;
                    }
                }
                onTranslationChanged: {
                    if (sheet.openFraction > 0)
                        sheet.fraction = Math.max(0.05, Math.min(sheet.maxFraction, startFraction - translation.y / sheet.available));
                    else
                        sheet.dragOffset = Math.max(0, translation.y);
                }
            }
        }

        // A sheet sized by its content scrolls when the window is too short for all of it.
        Flickable {
            id: bodyFlick
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: body.implicitHeight
            contentWidth: width
            contentHeight: body.height
            interactive: sheet.openFraction <= 0 && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: SvScrollBar {}

            Item {
                id: body
                objectName: "sheetBody"
                width: bodyFlick.width
                height: sheet.openFraction > 0 ? bodyFlick.height : body.implicitHeight
                implicitHeight: body.childrenRect.height
            }
        }
    }
}
