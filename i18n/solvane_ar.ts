<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>FilePicker</name>
    <message>
        <source>Pick a file</source>
        <translation>اختر ملفًا</translation>
    </message>
</context>
<context>
    <name>HomeShell</name>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Local media</source>
        <translation>الوسائط المحلية</translation>
    </message>
    <message numerus="yes">
        <source>Notifications, %n unread</source>
        <translation>
            <numerusform>الإشعارات، لا إشعارات غير مقروءة</numerusform>
            <numerusform>الإشعارات، إشعار واحد غير مقروء</numerusform>
            <numerusform>الإشعارات، إشعاران غير مقروءين</numerusform>
            <numerusform>الإشعارات، %n إشعارات غير مقروءة</numerusform>
            <numerusform>الإشعارات، %n إشعارًا غير مقروء</numerusform>
            <numerusform>الإشعارات، %n إشعار غير مقروء</numerusform>
        </translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>الإشعارات</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
</context>
<context>
    <name>HomeTab</name>
    <message>
        <source>No profile selected</source>
        <translation>لم يُختر أي ملف IPTV</translation>
    </message>
    <message>
        <source>Add or choose an IPTV profile to start watching.</source>
        <translation>أضف ملف IPTV أو اختر واحدًا لتبدأ المشاهدة.</translation>
    </message>
    <message>
        <source>Nothing to show yet</source>
        <translation>لا شيء لعرضه بعد</translation>
    </message>
    <message>
        <source>Your channels, movies and series will appear here once your playlist finishes syncing. Pull down to refresh.</source>
        <translation>ستظهر قنواتك وأفلامك ومسلسلاتك هنا بعد اكتمال مزامنة قائمة التشغيل. اسحب للأسفل للتحديث.</translation>
    </message>
</context>
<context>
    <name>HomeTabController</name>
    <message>
        <source>Untitled</source>
        <translation>بلا عنوان</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>قيد التشغيل</translation>
    </message>
</context>
<context>
    <name>LocalMediaController</name>
    <message>
        <source>This platform does not expose a file path for playback.</source>
        <translation>لا يتيح هذا النظام مسار ملف للتشغيل.</translation>
    </message>
    <message>
        <source>Could not open file: %1</source>
        <translation>تعذّر فتح الملف: %1</translation>
    </message>
    <message>
        <source>This file is no longer there. It may have been moved or deleted.</source>
        <translation>لم يعد هذا الملف موجودًا. ربما نُقل أو حُذف.</translation>
    </message>
</context>
<context>
    <name>LocalMediaScreen</name>
    <message>
        <source>Pick a file</source>
        <translation>اختر ملفًا</translation>
    </message>
    <message>
        <source>Video and audio files (%1)</source>
        <translation>ملفات الفيديو والصوت (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>كل الملفات (*)</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>مسح القائمة</translation>
    </message>
    <message>
        <source>Play a local video or audio file</source>
        <translation>شغّل ملف فيديو أو صوت محليًا</translation>
    </message>
    <message>
        <source>Pick any video or audio file stored on this device and play it in the Solvane engine. On Windows just use the file picker — drag-and-drop is not required.</source>
        <translation>اختر أي ملف فيديو أو صوت محفوظ على هذا الجهاز وشغّله بمحرك Solvane. على Windows استخدم منتقي الملفات فحسب، فلا حاجة إلى السحب والإفلات.</translation>
    </message>
    <message>
        <source>Opening file picker…</source>
        <translation>جارٍ فتح منتقي الملفات…</translation>
    </message>
    <message>
        <source>No local files yet</source>
        <translation>لا ملفات محلية بعد</translation>
    </message>
    <message>
        <source>Files you open from this device appear here for quick replay.</source>
        <translation>تظهر هنا الملفات التي تفتحها من هذا الجهاز لإعادة تشغيلها بسرعة.</translation>
    </message>
</context>
<context>
    <name>MovieSheet</name>
    <message>
        <source>Resume</source>
        <translation>استئناف</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
</context>
<context>
    <name>RecentTile</name>
    <message>
        <source>File not found · %1</source>
        <translation>الملف غير موجود · %1</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>إزالة</translation>
    </message>
</context>
<context>
    <name>ResultSection</name>
    <message numerus="yes">
        <source>%1 · %n</source>
        <translation>
            <numerusform>%1 · %n</numerusform>
            <numerusform>%1 · نتيجة واحدة</numerusform>
            <numerusform>%1 · نتيجتان</numerusform>
            <numerusform>%1 · %n نتائج</numerusform>
            <numerusform>%1 · %n نتيجة</numerusform>
            <numerusform>%1 · %n نتيجة</numerusform>
        </translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>لا نتائج مطابقة</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>Nothing matched &quot;%1&quot;. Try a different keyword.</source>
        <translation>لا شيء يطابق «%1». جرّب كلمة أخرى.</translation>
    </message>
</context>
<context>
    <name>SearchScreen</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>No active profile</source>
        <translation>لا يوجد ملف IPTV نشط</translation>
    </message>
    <message>
        <source>Add or select an IPTV profile to search your content.</source>
        <translation>أضف ملف IPTV أو اختر واحدًا للبحث في محتواك.</translation>
    </message>
    <message>
        <source>Search everything</source>
        <translation>ابحث في كل شيء</translation>
    </message>
    <message>
        <source>Find live channels, movies and series across your active profile.</source>
        <translation>اعثر على القنوات المباشرة والأفلام والمسلسلات في ملف IPTV النشط.</translation>
    </message>
    <message>
        <source>No results</source>
        <translation>لا نتائج</translation>
    </message>
</context>
<context>
    <name>SettingsController</name>
    <message>
        <source>%1 • %2 • custom accent</source>
        <translation>%1 • %2 • لون مميز مخصص</translation>
    </message>
    <message>
        <source>Use QR pairing or the account login screen to sign in.</source>
        <translation>لتسجيل الدخول استخدم الاقتران برمز QR أو شاشة تسجيل الدخول إلى الحساب.</translation>
    </message>
    <message>
        <source>App Style</source>
        <translation>نمط التطبيق</translation>
    </message>
    <message>
        <source>Five distinct looks — pick one, then choose an accent colour.</source>
        <translation>خمسة مظاهر مختلفة: اختر واحدًا منها، ثم اختر لونًا مميزًا.</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>General</source>
        <translation>عام</translation>
    </message>
    <message>
        <source>Manage your IPTV profiles</source>
        <translation>إدارة ملفات IPTV</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>المظهر</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>الحساب</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>التحديثات</translation>
    </message>
    <message>
        <source>Current version %1</source>
        <translation>الإصدار الحالي %1</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>سياسة الخصوصية</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>شروط الخدمة</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>الدعم</translation>
    </message>
</context>
<context>
    <name>StylePickerSheet</name>
    <message>
        <source>Accent colour</source>
        <translation>اللون المميز</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>الافتراضي</translation>
    </message>
</context>
<context>
    <name>TabPlaceholder</name>
    <message>
        <source>Coming soon</source>
        <translation>قريبًا</translation>
    </message>
</context>
</TS>
