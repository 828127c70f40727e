pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Guide
import Solvane.Screen
import Solvane.Controls

// The programme guide: channels down, three hours across in half-hour columns, the current
// time as a vertical line. Scrolling down pages the channels; scrolling sideways (or the
// header's buttons, or the arrow keys) moves the time window. In a right-to-left layout the
// time axis mirrors with everything else: earlier is on the right.
Page {
    id: page

    property var extra

    readonly property bool rtl: page.LayoutMirroring.enabled
    readonly property real channelColumn: page.width >= 1000 ? 220 : 150
    readonly property real rowHeight: 64
    readonly property bool hasRows: guide.channels.count > 0
    // Errors and the empty state cover the grid only while it has nothing to show; a guide
    // request that fails beside programmes already shown goes to the message bar.
    readonly property bool showChannelError: guide.channels.hasError && !guide.channels.loading && !page.hasRows
    readonly property bool showGuideError: guide.guideFailed && !guide.hasProgrammes && !page.showChannelError

    background: null

    // The keyboard's programme: the one of the current row at this share of the time window
    // (now, when the guide opens). Left and right go to the programme before or after in
    // time, on past the window's edge by half hours; up and down keep the time.
    property real keyedAt: guide.nowPosition >= 0 ? guide.nowPosition : 0
    readonly property var keyHelp: [
        { keys: KeyGuide.upDown, action: qsTr("Channel above or below") },
        { keys: KeyGuide.leftRight, action: qsTr("Programme before or after") },
        { keys: "Enter", action: qsTr("The programme's details, to watch it") },
        { keys: "Home", action: qsTr("Back to now") }
    ]

    // Until the rows arrive the page holds the focus and hands it to them then.
    function focusFirst(): bool {
        if (rows.visible)
            rows.forceActiveFocus();
        else
            page.forceActiveFocus();
        return true;
    }

    // The programme of `list` at the keyboard's time, else the nearest before it; -1 for none.
    function keyedIndex(list: var): int {
        let found = -1;
        for (let i = 0; i < list.length; ++i) {
            if (list[i].from <= page.keyedAt)
                found = i;
        }
        return found < 0 && list.length > 0 ? 0 : found;
    }

    // Later in time is `step` 1, whatever the reading direction.
    function moveProgramme(step: int) {
        const row = rows.currentItem;
        const list = row ? row.programmes : [];
        const next = page.keyedIndex(list) + step;
        if (next >= 0 && next < list.length && list[next].from >= 0 && list[next].from < 1)
            page.keyedAt = list[next].from;
        else
            guide.shiftWindow(step);
    }

    GuideController {
        id: guide
        extra: page.extra ?? ({})
    }
    ScreenHost {
        controller: guide
    }

    // The share of the timeline from its leading edge at which a point of time in the window
    // lies, laid out in the reading direction.
    function axisX(share: real, span: real, width: real): real {
        return page.rtl ? (1 - share - span) * width : share * width;
    }

    header: PageHeader {
        title: qsTr("Guide")

        SvButton {
            objectName: "earlierButton"
            kind: "text"
            iconName: "go-previous-symbolic"
            text: page.width >= 1000 ? qsTr("Earlier") : ""
            Accessible.name: qsTr("Earlier")
            onClicked: guide.shiftWindow(-2)
        }
        SvButton {
            objectName: "nowButton"
            kind: "outlined"
            text: qsTr("Now")
            onClicked: guide.goToNow()
        }
        SvButton {
            objectName: "laterButton"
            kind: "text"
            iconName: "go-next-symbolic"
            text: page.width >= 1000 ? qsTr("Later") : ""
            Accessible.name: qsTr("Later")
            onClicked: guide.shiftWindow(2)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        spacing: 0

        // The time axis: the day, then the half hours.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 36

            Text {
                objectName: "guideDay"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: page.channelColumn - 24
                text: guide.dayLabel
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                color: App.theme.textColor
                font.pixelSize: Math.round(14 * App.textScale)
                font.weight: Font.Bold
            }

            Item {
                id: axis
                anchors.left: parent.left
                anchors.leftMargin: page.channelColumn
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                clip: true

                Repeater {
                    model: guide.slotLabels
                    delegate: Item {
                        id: slotLabel
                        required property int index
                        required property string modelData
                        readonly property real span: 1 / guide.slotLabels.length
                        x: page.axisX(slotLabel.index * slotLabel.span, slotLabel.span, axis.width)
                        width: axis.width * slotLabel.span
                        height: axis.height

                        Rectangle {
                            // The slot's start: its leading edge.
                            x: page.rtl ? parent.width - 1 : 0
                            width: 1
                            height: parent.height
                            color: App.theme.divider
                        }
                        Text {
                            objectName: "slotLabel" + slotLabel.index
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: slotLabel.modelData
                            textFormat: Text.PlainText
                            color: App.theme.mutedColor
                            font.pixelSize: Math.round(12 * App.textScale)
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: App.theme.divider
            }

            // Now on the axis: the head of the line that runs down the rows.
            Rectangle {
                objectName: "nowMarker"
                visible: guide.nowPosition >= 0 && rows.visible
                x: axis.x + page.axisX(guide.nowPosition, 0, axis.width) - width / 2
                anchors.bottom: parent.bottom
                width: 10
                height: 10
                radius: 5
                color: App.theme.primary
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: rows
                objectName: "guideRows"
                anchors.fill: parent
                clip: true
                focus: true
                activeFocusOnTab: true
                visible: page.hasRows && !page.showGuideError && !guide.guideEmpty
                onVisibleChanged: {
                    if (rows.visible && KeyboardNavigation.focusedIn(page) === page)
                        rows.forceActiveFocus();
                }
                model: guide.channels
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: SvScrollBar {}

                Keys.onLeftPressed: page.moveProgramme(page.rtl ? 1 : -1)
                Keys.onRightPressed: page.moveProgramme(page.rtl ? -1 : 1)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Home) {
                        guide.goToNow();
                        page.keyedAt = guide.nowPosition >= 0 ? guide.nowPosition : 0;
                        event.accepted = true;
                    }
                }

                // A sideways wheel (or Shift with the wheel) moves the time window by half
                // hours; any other wheel is refused here and goes on to the list, which scrolls
                // the channels. No buttons: taps reach the programme cells below.
                MouseArea {
                    id: sideways
                    objectName: "guideWheel"
                    property real pending: 0
                    anchors.fill: parent
                    z: 1
                    acceptedButtons: Qt.NoButton
                    onWheel: (wheel) => {
                        const shifted = (wheel.modifiers & Qt.ShiftModifier) !== 0;
                        const delta = wheel.angleDelta.x !== 0 ? (page.rtl ? -wheel.angleDelta.x : wheel.angleDelta.x)
                                    : shifted ? wheel.angleDelta.y : 0;
                        if (delta === 0) {
                            wheel.accepted = false;
                            return;
                        }
                        sideways.pending += delta;
                        while (Math.abs(sideways.pending) >= 120) {
                            guide.shiftWindow(sideways.pending > 0 ? -1 : 1);
                            sideways.pending -= sideways.pending > 0 ? 120 : -120;
                        }
                    }
                }

                delegate: Item {
                    id: row
                    objectName: "guideRow"
                    required property int index
                    required property string name
                    required property string logo
                    required property var programmes
                    required property bool hasProgrammes
                    width: ListView.view.width
                    height: page.rowHeight
                    readonly property int keyed: row.activeFocus ? page.keyedIndex(row.programmes) : -1

                    // Enter or Space on the focused row opens its keyboard programme.
                    function activate() {
                        if (row.keyed >= 0)
                            guide.openProgramme(row.index, row.programmes[row.keyed].start);
                    }

                    RowLayout {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: page.channelColumn - 24
                        spacing: 10

                        PosterImage {
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                            posterWidth: 36
                            posterHeight: 36
                            radius: 8
                            url: row.logo
                            fallbackIcon: "tv"
                        }
                        Text {
                            objectName: "guideChannelName"
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: App.theme.textColor
                            font.pixelSize: Math.round(13 * App.textScale)
                            font.weight: Font.DemiBold
                        }
                    }

                    Item {
                        id: timeline
                        anchors.left: parent.left
                        anchors.leftMargin: page.channelColumn
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4

                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.hasProgrammes
                            text: guide.guideLoading ? "" : qsTr("No programme information")
                            textFormat: Text.PlainText
                            color: App.theme.mutedColor
                            font.pixelSize: Math.round(12 * App.textScale)
                            // Arabic has no italics (and its fonts often no slanted face).
                            font.italic: !page.rtl
                        }

                        Repeater {
                            model: row.programmes
                            delegate: Rectangle {
                                id: cell
                                objectName: "programmeCell"
                                required property var modelData
                                required property int index
                                readonly property bool isNow: cell.modelData.isNow
                                x: page.axisX(cell.modelData.from, cell.modelData.to - cell.modelData.from, timeline.width) + 2
                                width: Math.max(4, (cell.modelData.to - cell.modelData.from) * timeline.width - 4)
                                height: timeline.height
                                radius: 8
                                color: cell.isNow ? Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.22)
                                     : cellMouse.containsMouse ? Qt.rgba(App.theme.textColor.r, App.theme.textColor.g, App.theme.textColor.b, 0.1)
                                     : Qt.rgba(App.theme.textColor.r, App.theme.textColor.g, App.theme.textColor.b, 0.05)
                                border.width: 1
                                border.color: cell.isNow ? App.theme.primary : App.theme.divider

                                SvFocusRing {
                                    gap: 1
                                    cornerRadius: cell.radius
                                    visible: row.keyed === cell.index && KeyboardNavigation.navigating
                                }

                                Text {
                                    anchors.fill: parent
                                    anchors.leftMargin: 10
                                    anchors.rightMargin: 10
                                    visible: cell.width > 28
                                    text: cell.modelData.title
                                    textFormat: Text.PlainText
                                    horizontalAlignment: Text.AlignLeft
                                    verticalAlignment: Text.AlignVCenter
                                    // Whole words on two lines where a word or two fit a line (a
                                    // programme on now is often cut to a few minutes by the
                                    // window's start); a narrower cell shows one line, cut short,
                                    // rather than broken words.
                                    wrapMode: cell.width > 90 ? Text.WordWrap : Text.NoWrap
                                    maximumLineCount: 2
                                    clip: true
                                    elide: Text.ElideRight
                                    color: App.theme.textColor
                                    font.pixelSize: Math.round(12 * App.textScale)
                                    font.weight: cell.isNow ? Font.Bold : Font.Medium
                                }
                                MouseArea {
                                    id: cellMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: guide.openProgramme(row.index, cell.modelData.start)
                                }
                            }
                        }
                    }

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: App.theme.divider
                        opacity: 0.6
                    }
                }
            }

            // Now, across every row: under the cells, which are see-through, so that the title
            // of a programme that began just before the window's start is never struck through.
            Rectangle {
                objectName: "nowLine"
                z: -1
                readonly property real timelineWidth: parent.width - page.channelColumn
                visible: rows.visible && guide.nowPosition >= 0
                x: page.rtl ? page.width - page.channelColumn - guide.nowPosition * timelineWidth - 1
                            : page.channelColumn + guide.nowPosition * timelineWidth - 1
                width: 2
                // Down to the last row, not into the empty space below it.
                height: Math.min(parent.height, rows.contentHeight - rows.contentY)
                color: App.theme.primary
            }

            SvBusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                visible: guide.channels.loadingMore || (page.hasRows && guide.guideLoading)
                diameter: 24
                strokeWidth: 3
            }
            SvButton {
                objectName: "loadMoreRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                visible: rows.visible && guide.channels.moreFailed && !guide.channels.loadingMore
                kind: "outlined"
                text: qsTr("Retry")
                onClicked: guide.channels.retry()
            }

            LoadingView {
                anchors.fill: parent
                visible: guide.channels.loading && !page.hasRows
            }
            ErrorView {
                objectName: "guideError"
                anchors.fill: parent
                visible: page.showChannelError || page.showGuideError
                message: page.showChannelError ? guide.channels.errorText : guide.guideErrorText
                retryAction: () => guide.retry()
            }
            EmptyState {
                objectName: "guideEmpty"
                anchors.fill: parent
                visible: guide.hasProfile && !page.showChannelError && !page.showGuideError && guide.guideEmpty
                icon: "tv"
                title: qsTr("No programme guide for these channels")
                // Why, from what the profile's guide sources gave, and where to give one.
                message: guide.guideSourceDetails.length > 0 ? guide.guideSourceDetails.join("\n") : guide.guideReason
                GradientButton {
                    objectName: "setGuideButton"
                    label: qsTr("Set the guide address")
                    pressAction: () => guide.setGuideAddress()
                }
            }
            EmptyState {
                objectName: "guideNoProfile"
                anchors.fill: parent
                visible: !guide.hasProfile
                icon: "tv"
                title: qsTr("No IPTV profile selected")
                message: qsTr("Add or select an IPTV profile to see its programme guide.")
                GradientButton {
                    label: qsTr("Manage Profiles")
                    iconName: "list-add-symbolic"
                    pressAction: () => guide.manageProfiles()
                }
            }
        }
    }
}
