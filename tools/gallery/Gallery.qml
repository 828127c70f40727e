pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import Solvane.Style
import Solvane.Controls

Window {
    id: window

    property string samplePoster
    property int scroll: 0

    visible: true
    title: "Solvane gallery"
    color: Style.theme.background

    LayoutMirroring.enabled: Style.rightToLeft
    LayoutMirroring.childrenInherit: true

    SvStyleBackground {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: Style.theme.pageBackground
        }

        SvTitleBar {
            id: titleBar

            anchors.left: parent.left
            anchors.right: parent.right
            title: Style.t("app_name") + " · " + Style.theme.name + " — " + Style.theme.tagline

            SvButton {
                kind: "text"
                text: Style.t("refresh")
                iconName: "view-refresh-symbolic"
            }
        }

        SvNavigationRail {
            id: rail

            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            visible: window.width >= 720

            SvRailItem { text: Style.t("home"); iconName: "go-home-symbolic"; checked: true }
            SvRailItem { text: Style.t("live_tv"); iconName: "tv" }
            SvRailItem { text: Style.t("movies"); iconName: "emblem-videos-symbolic" }
            SvRailItem { text: Style.t("series"); iconName: "view-list-details" }
            SvRailItem { text: Style.t("settings"); iconName: "settings-configure" }
        }

        Flickable {
            id: flick

            anchors.top: titleBar.bottom
            anchors.bottom: bottomBar.visible ? bottomBar.top : parent.bottom
            anchors.left: rail.visible ? rail.right : parent.left
            anchors.right: parent.right
            contentWidth: width
            contentHeight: page.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentY: Math.max(0, Math.min(window.scroll, contentHeight - height))
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: page

                x: 24
                y: 8
                width: flick.width - 48
                spacing: 12

                SectionHeader {
                    Layout.fillWidth: true
                    title: Style.t("continue_watching")
                    seeAllAction: () => messageBar.show("See all", 2000)
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 14

                    PosterImage {
                        posterWidth: 130
                        posterHeight: 190
                        url: window.samplePoster
                        radius: Style.theme.cardRadius
                    }
                    SvCard {
                        padding: 0
                        PosterImage {
                            posterWidth: 130
                            posterHeight: 190
                            url: window.samplePoster
                            radius: Style.theme.cardRadius
                        }
                    }
                    PosterImage {
                        posterWidth: 130
                        posterHeight: 190
                        url: ""
                        radius: Style.theme.cardRadius
                        fallbackIcon: "emblem-videos-symbolic"
                    }
                    PosterImage {
                        posterWidth: 130
                        posterHeight: 190
                        url: "http://127.0.0.1:9/missing.png"
                        radius: Style.theme.cardRadius
                    }
                    SvCard {
                        width: 260
                        height: 190
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 6
                            Text {
                                text: Style.theme.cardStyle + " card"
                                color: Style.theme.onSurface
                                font.pixelSize: 17 * Style.textScale
                                font.weight: 700
                            }
                            Text {
                                Layout.fillWidth: true
                                text: "Cards follow the style: fill, border and shadow."
                                color: Style.theme.mutedColor
                                wrapMode: Text.Wrap
                                font.pixelSize: 13 * Style.textScale
                            }
                            Item { Layout.fillHeight: true }
                            SvButton { kind: "text"; text: Style.t("open"); iconName: "media-playback-start-symbolic" }
                        }
                    }
                    SvCard {
                        width: 260
                        height: 190
                        padding: 0
                        LoadingView { anchors.fill: parent }
                    }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "Buttons"
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 14

                    GradientButton { label: Style.t("sign_in"); iconName: "media-playback-start-symbolic"; pressAction: () => messageBar.show("Pressed", 2000) }
                    GradientButton { label: "Saving…"; iconName: "object-select-symbolic" }
                    SvButton { kind: "filled"; text: Style.t("add_profile"); iconName: "list-add-symbolic" }
                    SvButton { kind: "outlined"; text: Style.t("retry") }
                    SvButton { kind: "text"; text: Style.t("later") }
                    SvButton { kind: "filled"; text: Style.t("delete"); enabled: false }
                    SvFloatingButton { text: Style.t("add_profile") }
                    SvFloatingButton {}
                }
                GradientButton {
                    label: Style.t("welcome")
                    iconName: "go-next-symbolic"
                    expand: true
                    pressAction: () => messageBar.show("Expanded", 2000)
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "Chips"
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    SvChip { text: Style.t("favorites"); checked: true }
                    SvChip { text: Style.t("movies") }
                    SvChip { text: Style.t("series") }
                    SvChip { text: Style.t("live_tv") }
                    SvChip { text: "Sports" }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "Inputs"
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: window.width >= 960 ? 3 : 2
                    columnSpacing: 14
                    rowSpacing: 14

                    SvTextField { Layout.fillWidth: true; iconName: "avatar-default-symbolic"; label: Style.t("profile_name") }
                    SvTextField { Layout.fillWidth: true; clearable: true; label: Style.t("server_url"); text: "https://example.test:8080" }
                    SvTextField { Layout.fillWidth: true; label: Style.t("username"); placeholderText: "name@example"; focus: true }
                    SvTextField { Layout.fillWidth: true; placeholderText: Style.t("search") + "…" }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "Lists"
                }
                SvCard {
                    Layout.fillWidth: true
                    padding: 6
                    ColumnLayout {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        SvListRow { Layout.fillWidth: true; text: Style.t("themes"); subtitle: Style.theme.name; iconName: "starred-symbolic"; trailingIconName: "go-next-symbolic" }
                        SvListRow { Layout.fillWidth: true; text: Style.t("language"); subtitle: Style.language; iconName: "help-about-symbolic"; highlighted: true }
                        SvListRow { Layout.fillWidth: true; text: Style.t("check_updates"); iconName: "view-refresh-symbolic" }
                    }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "States"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14

                    SvCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 300
                        padding: 0
                        EmptyState {
                            anchors.fill: parent
                            icon: "starred-symbolic"
                            title: Style.t("favorites")
                            message: "Nothing here yet. Add channels and movies to see them here."

                            SvButton { kind: "filled"; text: Style.t("live_tv") }
                        }
                    }
                    SvCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 300
                        padding: 0
                        ErrorView {
                            anchors.fill: parent
                            message: "The server could not be reached."
                            retryAction: () => messageBar.show("Retrying", 2000)
                        }
                    }
                    SvCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 300
                        padding: 0
                        ErrorView {
                            anchors.fill: parent
                            message: "No retry for this one."
                        }
                    }
                }

                SectionHeader {
                    Layout.fillWidth: true
                    title: "Bottom bar"
                }
                SvBottomBar {
                    Layout.fillWidth: true

                    SvBottomBarItem { text: Style.t("home"); iconName: "go-home-symbolic"; checked: true }
                    SvBottomBarItem { text: Style.t("search"); iconName: "edit-find-symbolic" }
                    SvBottomBarItem { text: Style.t("settings"); iconName: "settings-configure" }
                }
            }
        }

        SvBottomBar {
            id: bottomBar

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: window.width < 720

            SvBottomBarItem { text: Style.t("home"); iconName: "go-home-symbolic"; checked: true }
            SvBottomBarItem { text: Style.t("live_tv"); iconName: "tv" }
            SvBottomBarItem { text: Style.t("settings"); iconName: "settings-configure" }
        }

        SvMessageBar {
            id: messageBar

            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            Component.onCompleted: messageBar.show(Style.t("up_to_date"), 60000)
        }
    }
}
