<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>GuideStatus</name>
    <message numerus="yes">
        <source>Guide: %Ln channels matched</source>
        <translation>
            <numerusform>Guide: %Ln channel matched</numerusform>
            <numerusform>Guide: %Ln channels matched</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: read, %Ln channels matched</source>
        <translation>
            <numerusform>%1: read, %Ln channel matched</numerusform>
            <numerusform>%1: read, %Ln channels matched</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeShell</name>
    <message numerus="yes">
        <source>Notifications, %n unread</source>
        <translation>
            <numerusform>Notifications, %n unread</numerusform>
            <numerusform>Notifications, %n unread</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LiveTvScreen</name>
    <message numerus="yes">
        <source>%Ln channel(s)</source>
        <translation>
            <numerusform>%Ln channel</numerusform>
            <numerusform>%Ln channels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MoviesScreen</name>
    <message numerus="yes">
        <source>%Ln movie(s)</source>
        <translation>
            <numerusform>%Ln movie</numerusform>
            <numerusform>%Ln movies</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NotificationValues</name>
    <message numerus="yes">
        <source>%nm ago</source>
        <extracomment>Minutes since a notification came.</extracomment>
        <translation>
            <numerusform>%nm ago</numerusform>
            <numerusform>%nm ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <extracomment>Hours since a notification came.</extracomment>
        <translation>
            <numerusform>%nh ago</numerusform>
            <numerusform>%nh ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <extracomment>Days since a notification came.</extracomment>
        <translation>
            <numerusform>%nd ago</numerusform>
            <numerusform>%nd ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NotificationsController</name>
    <message numerus="yes">
        <source>Could not mark %n notifications as read: %1</source>
        <translation>
            <numerusform>Could not mark %n notification as read: %1</numerusform>
            <numerusform>Could not mark %n notifications as read: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PlayerKeyHelp</name>
    <message numerus="yes">
        <source>%Ln seconds back</source>
        <translation>
            <numerusform>%Ln second back</numerusform>
            <numerusform>%Ln seconds back</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds on</source>
        <translation>
            <numerusform>%Ln second on</numerusform>
            <numerusform>%Ln seconds on</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeriesDetailController</name>
    <message numerus="yes">
        <source>%n seasons</source>
        <translation>
            <numerusform>%n season</numerusform>
            <numerusform>%n seasons</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n episodes</source>
        <translation>
            <numerusform>%n episode</numerusform>
            <numerusform>%n episodes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeriesScreen</name>
    <message numerus="yes">
        <source>%Ln series</source>
        <translation>
            <numerusform>%Ln series</numerusform>
            <numerusform>%Ln series</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrackNames</name>
    <message numerus="yes">
        <source>%n channels</source>
        <extracomment>An audio track&apos;s channel layout by its number of channels.</extracomment>
        <translation>
            <numerusform>%n channel</numerusform>
            <numerusform>%n channels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>solvane::DesktopNotifier</name>
    <message numerus="yes">
        <source>%1 is ready: %Ln channels</source>
        <translation>
            <numerusform>%1 is ready: %Ln channel</numerusform>
            <numerusform>%1 is ready: %Ln channels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>solvane::ProfileListModel</name>
    <message numerus="yes">
        <source>Importing… %Ln entries so far</source>
        <translation>
            <numerusform>Importing… %Ln entry so far</numerusform>
            <numerusform>Importing… %Ln entries so far</numerusform>
        </translation>
    </message>
</context>
</TS>
