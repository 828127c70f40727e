// Not "ComponentBehavior: Bound": the grid makes its footer outside this file's context, which
// Qt 6.4 refuses for bound components.
import QtQuick
import QtQuick.Controls.Basic
import Solvane.Style
import Solvane.Controls
import Solvane.Screen

// Every browsed list: a paged model shown as a list (one column) or a grid of up to four,
// with its states. Paging needs no code here: the view asks the model for more when it
// reaches the last row (Qt's canFetchMore/fetchMore), so a short first page still pulls the
// next one. The first match shows:
//   a first page loading and no rows   -> LoadingView
//   an error and no rows               -> ErrorView with "Retry"
//   a loaded, empty list               -> EmptyState (emptyIcon, emptyTitle, emptyMessage)
//   rows                               -> the grid, with a spinner (or "Retry") below the last row
// The delegate sizes itself to the cell: width GridView.view.cellWidth, height cellHeight.
Item {
    id: view

    required property PagedListModel records
    property Component delegate
    property int columns: 1
    property real cellHeight: 84
    property string emptyIcon: "action-unavailable-symbolic"
    property string emptyTitle
    property string emptyMessage
    // Above the rows: how many the whole list holds ("15,070 channels"); none when empty.
    property string countText
    // Called when the list is pulled down and let go; no pull to refresh without it.
    property var refreshAction: null
    readonly property alias grid: grid

    LoadingView {
        anchors.fill: parent
        visible: view.records.loading && view.records.count === 0
    }

    ErrorView {
        objectName: "catalogueError"
        anchors.fill: parent
        visible: !view.records.loading && view.records.hasError && view.records.count === 0
        message: view.records.errorText
        retryAction: () => view.records.retry()
    }

    EmptyState {
        objectName: "catalogueEmpty"
        anchors.fill: parent
        visible: view.records.loaded && !view.records.loading && !view.records.hasError && view.records.count === 0
        icon: view.emptyIcon
        title: view.emptyTitle
        message: view.emptyMessage
    }

    GridView {
        id: grid

        objectName: "catalogueGrid"
        anchors.fill: parent
        visible: view.records.count > 0
        clip: true
        model: view.records
        delegate: view.delegate
        cellWidth: Math.floor(grid.width / Math.max(1, Math.min(8, view.columns)))
        cellHeight: view.cellHeight
        boundsBehavior: view.refreshAction ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        // One stop for Tab; the arrows move through the cells (mirrored in a right-to-left
        // layout), Enter or Space opens the current one (its `activate()`).
        activeFocusOnTab: true
        keyNavigationEnabled: true
        ScrollBar.vertical: SvScrollBar {
            objectName: "catalogueScrollBar"
        }
        header: Item {
            width: grid.width
            height: view.countText.length > 0 ? 28 : 0
            Text {
                objectName: "catalogueCount"
                anchors.left: parent.left
                anchors.leftMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: view.countText.length > 0
                text: view.countText
                textFormat: Text.PlainText
                color: Style.theme.mutedColor
                font.pixelSize: 13 * Style.textScale
                horizontalAlignment: Text.AlignLeft
            }
        }
        footer: Item {
            width: grid.width
            height: 56
            SvBusyIndicator {
                anchors.centerIn: parent
                visible: view.records.loadingMore
                diameter: 24
                strokeWidth: 3
            }
            SvButton {
                objectName: "loadMoreRetry"
                anchors.centerIn: parent
                visible: view.records.moreFailed && !view.records.loadingMore
                kind: "outlined"
                text: qsTr("Retry")
                onClicked: view.records.retry()
            }
        }
        onDragEnded: {
            if (view.refreshAction && grid.contentY - grid.originY < -72)
                view.refreshAction();
        }

        PullToRefreshHint {
            flickable: grid
            visible: view.refreshAction !== null && pulled > 8
        }
    }
}
