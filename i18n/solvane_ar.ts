<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>AddProfileScreen</name>
    <message>
        <source>Add IPTV Profile</source>
        <translation>إضافة ملف IPTV</translation>
    </message>
    <message>
        <source>M3U URL</source>
        <translation>رابط M3U</translation>
    </message>
    <message>
        <source>Profile Name</source>
        <translation>اسم الملف</translation>
    </message>
    <message>
        <source>e.g. Home IPTV</source>
        <translation>مثال: IPTV المنزل</translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation>رابط الخادم</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>اسم المستخدم</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>كلمة المرور</translation>
    </message>
    <message>
        <source>Set as default profile</source>
        <translation>تعيين كملف افتراضي</translation>
    </message>
    <message>
        <source>Test connection</source>
        <translation>اختبار الاتصال</translation>
    </message>
    <message>
        <source>Your credentials are encrypted at rest and never leave our servers. Solvane does not provide any channels — you supply your own sources.</source>
        <translation>بيانات الدخول الخاصة بك مشفّرة عند تخزينها ولا تغادر خوادمنا أبداً. لا يقدّم سولفان أي قنوات، بل تضيف أنت مصادرك الخاصة.</translation>
    </message>
    <message>
        <source>Edit IPTV Profile</source>
        <translation>تعديل ملف IPTV</translation>
    </message>
    <message>
        <source>Unchanged unless you type a new one</source>
        <translation>تبقى كما هي ما لم تكتب كلمة جديدة</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>إخفاء</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>إظهار</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>إخفاء كلمة المرور</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>إظهار كلمة المرور</translation>
    </message>
    <message>
        <source>User agent (optional)</source>
        <translation>وكيل المستخدم (اختياري)</translation>
    </message>
    <message>
        <source>Sent when playing this profile&apos;s streams</source>
        <translation>يُرسل عند تشغيل بثوث هذا الملف</translation>
    </message>
    <message>
        <source>Referrer (optional)</source>
        <translation>المُحيل (اختياري)</translation>
    </message>
    <message>
        <source>Saving…</source>
        <translation>جارٍ الحفظ…</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>Choose a playlist file</source>
        <translation>اختر ملف قائمة تشغيل</translation>
    </message>
    <message>
        <source>Playlists (%1)</source>
        <translation>قوائم التشغيل (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>كل الملفات (*)</translation>
    </message>
    <message>
        <source>File: %1</source>
        <translation>ملف القائمة: %1</translation>
    </message>
    <message>
        <source>Or import a playlist file from this computer.</source>
        <translation>أو استورد ملف قائمة تشغيل من هذا الحاسوب.</translation>
    </message>
    <message>
        <source>Choose another file…</source>
        <translation>اختر ملف قائمة آخر…</translation>
    </message>
    <message>
        <source>Choose a file…</source>
        <translation>اختر ملف قائمة…</translation>
    </message>
    <message>
        <source>Use an address</source>
        <translation>استخدم عنوانًا</translation>
    </message>
    <message>
        <source>Programme guide addresses (optional)</source>
        <translation>عناوين دليل البرامج (اختياري)</translation>
    </message>
    <message>
        <source>XMLTV addresses, separated by spaces; used instead of the source&apos;s own</source>
        <translation>عناوين XMLTV تفصل بينها مسافات؛ تُستخدم بدل عناوين المصدر</translation>
    </message>
    <message>
        <source>Check the file</source>
        <translation>افحص ملف القائمة</translation>
    </message>
</context>
<context>
    <name>ApiClient</name>
    <message>
        <source>The service address must use https.</source>
        <translation>يجب أن يستخدم عنوان الخدمة https.</translation>
    </message>
    <message>
        <source>The service took too long to answer.</source>
        <translation>استغرقت الخدمة وقتًا طويلًا في الرد.</translation>
    </message>
    <message>
        <source>The service&apos;s answer was too large.</source>
        <translation>ردّ الخدمة كبير جدًا.</translation>
    </message>
    <message>
        <source>Something went wrong.</source>
        <translation>حدث خطأ ما.</translation>
    </message>
    <message>
        <source>Unexpected server response (%1).</source>
        <translation>استجابة غير متوقعة من الخادم (%1).</translation>
    </message>
    <message>
        <source>Request failed.</source>
        <translation>تعذّر تنفيذ الطلب.</translation>
    </message>
</context>
<context>
    <name>ApiFailure</name>
    <message>
        <source>No internet connection. Please check your network.</source>
        <translation>لا يوجد اتصال بالإنترنت. يُرجى التحقق من الشبكة.</translation>
    </message>
</context>
<context>
    <name>AppVersionInfo</name>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>الإصدار %1 (البناء %2)</translation>
    </message>
</context>
<context>
    <name>Async</name>
    <message>
        <source>Unknown error</source>
        <translation>خطأ غير معروف</translation>
    </message>
    <message>
        <source>The service&apos;s answer could not be read.</source>
        <translation>تعذّرت قراءة ردّ الخدمة.</translation>
    </message>
</context>
<context>
    <name>BootstrapScreen</name>
    <message>
        <source>Solvane</source>
        <translation>سولفان</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Connect from another device</source>
        <translation>الاتصال من جهاز آخر</translation>
    </message>
    <message>
        <source>Try the keyring again</source>
        <translation>المحاولة مع حلقة المفاتيح مجددًا</translation>
    </message>
    <message>
        <source>Start fresh</source>
        <translation>البدء من جديد</translation>
    </message>
</context>
<context>
    <name>BrandMark</name>
    <message>
        <source>Solvane</source>
        <translation>سولفان</translation>
    </message>
</context>
<context>
    <name>CatalogueView</name>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
</context>
<context>
    <name>CategoryChips</name>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
</context>
<context>
    <name>ChannelLine</name>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %L1</translation>
    </message>
</context>
<context>
    <name>ChannelSideList</name>
    <message>
        <source>Channels</source>
        <translation>القنوات</translation>
    </message>
    <message>
        <source>Close the channel list</source>
        <translation>إغلاق قائمة القنوات</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %L1</translation>
    </message>
</context>
<context>
    <name>ChannelTile</name>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %L1</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>إضافة إلى المفضلة</translation>
    </message>
</context>
<context>
    <name>DialogRequest</name>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
    </message>
</context>
<context>
    <name>ErrorView</name>
    <message>
        <source>Something went wrong</source>
        <translation>حدث خطأ ما</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
</context>
<context>
    <name>FilePicker</name>
    <message>
        <source>Pick a file</source>
        <translation>اختر ملفًا</translation>
    </message>
</context>
<context>
    <name>GuideController</name>
    <message>
        <source>All Channels</source>
        <translation>كل القنوات</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>اليوم</translation>
    </message>
    <message>
        <source>Tomorrow</source>
        <translation>غداً</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>أمس</translation>
    </message>
    <message>
        <source>The programme guide could not be loaded.</source>
        <translation>تعذّر تحميل دليل البرامج.</translation>
    </message>
    <message>
        <source>Watch</source>
        <translation>مشاهدة</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>GuideScreen</name>
    <message>
        <source>Guide</source>
        <translation>الدليل</translation>
    </message>
    <message>
        <source>Earlier</source>
        <translation>أبكر</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>الآن</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقاً</translation>
    </message>
    <message>
        <source>No programme information</source>
        <translation>لا تتوفر معلومات عن البرامج</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>No programme guide for these channels</source>
        <translation>لا يتوفر دليل برامج لهذه القنوات</translation>
    </message>
    <message>
        <source>No IPTV profile selected</source>
        <translation>لم يُختر أي ملف IPTV</translation>
    </message>
    <message>
        <source>Add or select an IPTV profile to see its programme guide.</source>
        <translation>أضف ملف IPTV أو اختره لعرض دليل برامجه.</translation>
    </message>
    <message>
        <source>Manage Profiles</source>
        <translation>إدارة الملفات</translation>
    </message>
    <message>
        <source>Set the guide address</source>
        <translation>عيّن عنوان الدليل</translation>
    </message>
    <message>
        <source>Channel above or below</source>
        <translation>القناة السابقة أو التالية</translation>
    </message>
    <message>
        <source>Programme before or after</source>
        <translation>البرنامج السابق أو التالي</translation>
    </message>
    <message>
        <source>The programme&apos;s details, to watch it</source>
        <translation>تفاصيل البرنامج لمشاهدته</translation>
    </message>
    <message>
        <source>Back to now</source>
        <translation>العودة إلى الآن</translation>
    </message>
</context>
<context>
    <name>GuideStatus</name>
    <message>
        <source>The panel&apos;s channel guides</source>
        <translation>أدلة قنوات اللوحة</translation>
    </message>
    <message>
        <source>The panel names no programme guide.</source>
        <translation>لا تذكر اللوحة أي دليل برامج.</translation>
    </message>
    <message>
        <source>The playlist names no programme guide.</source>
        <translation>لا تذكر قائمة التشغيل أي دليل برامج.</translation>
    </message>
    <message numerus="yes">
        <source>Guide: %Ln channels matched</source>
        <translation>
            <numerusform>الدليل: لم تطابق أي قناة</numerusform>
            <numerusform>الدليل: طابقت قناة واحدة</numerusform>
            <numerusform>الدليل: طابقت قناتان</numerusform>
            <numerusform>الدليل: طابقت %Ln قنوات</numerusform>
            <numerusform>الدليل: طابقت %Ln قناة</numerusform>
            <numerusform>الدليل: طابقت %Ln قناة</numerusform>
        </translation>
    </message>
    <message>
        <source>No guide: %1 could not be reached.</source>
        <translation>لا دليل: تعذّر الوصول إلى %1.</translation>
    </message>
    <message>
        <source>No guide: %1 is not a programme guide.</source>
        <translation>لا دليل: %1 ليس دليل برامج.</translation>
    </message>
    <message>
        <source>No guide: its channels match none of this profile&apos;s.</source>
        <translation>لا دليل: لا تطابق قنواته أيًّا من قنوات هذا الملف الشخصي.</translation>
    </message>
    <message numerus="yes">
        <source>%1: read, %Ln channels matched</source>
        <translation>
            <numerusform>‏%1: قُرئ، لم تطابق أي قناة</numerusform>
            <numerusform>‏%1: قُرئ، طابقت قناة واحدة</numerusform>
            <numerusform>‏%1: قُرئ، طابقت قناتان</numerusform>
            <numerusform>‏%1: قُرئ، طابقت %Ln قنوات</numerusform>
            <numerusform>‏%1: قُرئ، طابقت %Ln قناة</numerusform>
            <numerusform>‏%1: قُرئ، طابقت %Ln قناة</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: read, but none of its channels match this profile&apos;s</source>
        <translation>‏%1: قُرئ، لكن لا تطابق قنواته أيًّا من قنوات هذا الملف الشخصي</translation>
    </message>
    <message>
        <source>%1: not a programme guide</source>
        <translation>‏%1: ليس دليل برامج</translation>
    </message>
    <message>
        <source>%1: could not be reached</source>
        <translation>‏%1: تعذّر الوصول إليه</translation>
    </message>
    <message>
        <source>%1: could not be reached (%2)</source>
        <translation>‏%1: تعذّر الوصول إليه (%2)</translation>
    </message>
</context>
<context>
    <name>HomeRail</name>
    <message>
        <source>Scroll back</source>
        <translation>التمرير إلى الخلف</translation>
    </message>
    <message>
        <source>Scroll on</source>
        <translation>التمرير إلى الأمام</translation>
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
            <numerusform>الإشعارات، %Ln إشعارات غير مقروءة</numerusform>
            <numerusform>الإشعارات، %Ln إشعارًا غير مقروء</numerusform>
            <numerusform>الإشعارات، %Ln إشعار غير مقروء</numerusform>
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
    <message>
        <source>Along a row</source>
        <translation>على طول الصف</translation>
    </message>
    <message>
        <source>From row to row</source>
        <translation>من صف إلى صف</translation>
    </message>
    <message>
        <source>Play or open the card</source>
        <translation>تشغيل البطاقة أو فتحها</translation>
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
    <name>KeyGuide</name>
    <message>
        <source>Next or previous control</source>
        <translation>العنصر التالي أو السابق</translation>
    </message>
    <message>
        <source>Move through lists, grids and rows</source>
        <translation>التنقل في القوائم والشبكات والصفوف</translation>
    </message>
    <message>
        <source>Open or press what has the focus</source>
        <translation>فتح العنصر المحدد أو الضغط عليه</translation>
    </message>
    <message>
        <source>Close the sheet or dialog, else go back</source>
        <translation>إغلاق اللوحة أو مربع الحوار، وإلا فالرجوع</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>بحث</translation>
    </message>
    <message>
        <source>Show these keys</source>
        <translation>عرض هذه المفاتيح</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>المفاتيح</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>KeysSheet</name>
    <message>
        <source>On this screen</source>
        <translation>في هذه الشاشة</translation>
    </message>
    <message>
        <source>Everywhere</source>
        <translation>في كل مكان</translation>
    </message>
</context>
<context>
    <name>LanguageSheet</name>
    <message>
        <source>Follow the system</source>
        <translation>اتباع النظام</translation>
    </message>
</context>
<context>
    <name>LiveTvController</name>
    <message>
        <source>All Channels</source>
        <translation>كل القنوات</translation>
    </message>
    <message>
        <source>No channels match &quot;%1&quot;.</source>
        <translation>لا توجد قنوات تطابق «%L1».</translation>
    </message>
    <message>
        <source>This category has no channels yet.</source>
        <translation>لا توجد قنوات في هذه الفئة بعد.</translation>
    </message>
</context>
<context>
    <name>LiveTvScreen</name>
    <message>
        <source>All Channels</source>
        <translation>كل القنوات</translation>
    </message>
    <message>
        <source>No IPTV profile selected</source>
        <translation>لم يُختر أي ملف IPTV</translation>
    </message>
    <message>
        <source>Add or select an IPTV profile to start browsing live channels.</source>
        <translation>أضف ملف IPTV أو اختره لتبدأ تصفح القنوات المباشرة.</translation>
    </message>
    <message>
        <source>Manage Profiles</source>
        <translation>إدارة الملفات</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>الدليل</translation>
    </message>
    <message>
        <source>Programme guide</source>
        <translation>دليل البرامج</translation>
    </message>
    <message>
        <source>No channels found</source>
        <translation>لم يُعثر على قنوات</translation>
    </message>
    <message numerus="yes">
        <source>%Ln channel(s)</source>
        <translation>
            <numerusform>لا قنوات</numerusform>
            <numerusform>قناة واحدة</numerusform>
            <numerusform>قناتان</numerusform>
            <numerusform>%Ln قنوات</numerusform>
            <numerusform>%Ln قناة</numerusform>
            <numerusform>%Ln قناة</numerusform>
        </translation>
    </message>
    <message>
        <source>Move through the categories and the channels</source>
        <translation>التنقل بين الفئات والقنوات</translation>
    </message>
    <message>
        <source>Choose the category, play the channel</source>
        <translation>اختيار الفئة وتشغيل القناة</translation>
    </message>
    <message>
        <source>Add the channel to the favourites, or remove it</source>
        <translation>إضافة القناة إلى المفضلة أو إزالتها</translation>
    </message>
</context>
<context>
    <name>LocalFileDialog</name>
    <message>
        <source>Pick a file</source>
        <translation>اختر ملفًا</translation>
    </message>
    <message>
        <source>Go to the folder above</source>
        <translation>الانتقال إلى المجلد الأعلى</translation>
    </message>
    <message>
        <source>No video or audio files here</source>
        <translation>لا توجد ملفات فيديو أو صوت هنا</translation>
    </message>
    <message>
        <source>Showing folders and video and audio files</source>
        <translation>تُعرض المجلدات وملفات الفيديو والصوت</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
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
        <translation>تعذّر فتح الملف: %L1</translation>
    </message>
    <message>
        <source>This file is no longer there. It may have been moved or deleted.</source>
        <translation>لم يعد هذا الملف موجودًا. ربما نُقل أو حُذف.</translation>
    </message>
    <message>
        <source>You stopped this file at %1.</source>
        <translation>توقفت عند %1 في هذا الملف.</translation>
    </message>
    <message>
        <source>Resume from %1</source>
        <translation>المتابعة من %1</translation>
    </message>
    <message>
        <source>Start over</source>
        <translation>البدء من جديد</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>المجلد الشخصي</translation>
    </message>
    <message>
        <source>Videos</source>
        <translation>الفيديوهات</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>الموسيقى</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>التنزيلات</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>سطح المكتب</translation>
    </message>
</context>
<context>
    <name>LocalMediaScreen</name>
    <message>
        <source>Pick a file</source>
        <translation>اختر ملفًا</translation>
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
    <message>
        <source>Pick a video or audio file on this computer, or drop one on the window, and it plays here.</source>
        <translation>اختر ملف فيديو أو صوت من هذا الحاسوب، أو أفلته على النافذة، ليُشغَّل هنا.</translation>
    </message>
</context>
<context>
    <name>MobilePairController</name>
    <message>
        <source>Please sign in first, then reopen this link to authorize the TV.</source>
        <translation>سجّل الدخول أولًا، ثم افتح هذا الرابط مجددًا للسماح للتلفاز.</translation>
    </message>
    <message>
        <source>Could not load pairing details.</source>
        <translation>تعذّر تحميل تفاصيل الربط.</translation>
    </message>
    <message>
        <source>Could not connect the TV.</source>
        <translation>تعذّر ربط التلفاز.</translation>
    </message>
    <message>
        <source>TV</source>
        <translation>التلفاز</translation>
    </message>
    <message>
        <source>TV connected</source>
        <translation>تم ربط التلفاز</translation>
    </message>
    <message>
        <source>Your TV is now signed in to Solvane.</source>
        <translation>سُجّل دخول تلفازك إلى سولفان الآن.</translation>
    </message>
    <message>
        <source>%1 is now signed in to Solvane.</source>
        <translation>سُجّل دخول ⁨%L1⁩ إلى سولفان الآن.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تم</translation>
    </message>
    <message>
        <source>Could not connect the device.</source>
        <translation>تعذّر ربط الجهاز.</translation>
    </message>
    <message>
        <source>A code is 6 letters and digits, as the other device shows it.</source>
        <translation>الرمز ٦ أحرف وأرقام كما يعرضه الجهاز الآخر.</translation>
    </message>
    <message>
        <source>your other device</source>
        <translation>جهازك الآخر</translation>
    </message>
    <message>
        <source>Device connected</source>
        <translation>تم ربط الجهاز</translation>
    </message>
    <message>
        <source>%1 now uses this account, with its favourites and progress.</source>
        <translation>يستخدم ⁨%1⁩ هذا الحساب الآن، مع مفضلاته وتقدّم المشاهدة.</translation>
    </message>
</context>
<context>
    <name>MobilePairScreen</name>
    <message>
        <source>Connect TV</source>
        <translation>ربط التلفاز</translation>
    </message>
    <message>
        <source>Connect Solvane to %1?</source>
        <translation>هل تريد ربط سولفان بـ ⁨%L1⁩؟</translation>
    </message>
    <message>
        <source>Choose which IPTV profile the TV should use.</source>
        <translation>اختر ملف IPTV الذي سيستخدمه التلفاز.</translation>
    </message>
    <message>
        <source>No IPTV profiles yet. The TV will sign in to your account; add a profile any time.</source>
        <translation>لا توجد ملفات IPTV بعد. سيُسجَّل دخول التلفاز إلى حسابك، ويمكنك إضافة ملف في أي وقت.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>جارٍ الربط…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message>
        <source>Approve another device</source>
        <translation>الموافقة على جهاز آخر</translation>
    </message>
    <message>
        <source>Enter the code your other device shows</source>
        <translation>أدخل الرمز الذي يعرضه جهازك الآخر</translation>
    </message>
    <message>
        <source>On the other device, open Settings and choose “Connect to another device”. Once you approve here, it uses this account: its profiles, favourites and progress.</source>
        <translation>على الجهاز الآخر، افتح الإعدادات واختر «الاتصال بجهاز آخر». بعد موافقتك هنا يستخدم هذا الحساب: ملفاته ومفضلاته وتقدّم المشاهدة.</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>الرمز</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>متابعة</translation>
    </message>
    <message>
        <source>Let %1 use this account?</source>
        <translation>هل تسمح لـ ⁨%1⁩ باستخدام هذا الحساب؟</translation>
    </message>
    <message>
        <source>It gets this account&apos;s profiles, favourites and progress. Choose the profile it opens with.</source>
        <translation>سيحصل على ملفات هذا الحساب ومفضلاته وتقدّم المشاهدة. اختر الملف الذي يفتح به.</translation>
    </message>
    <message>
        <source>No IPTV profiles yet. The device will join your account; add a profile any time.</source>
        <translation>لا توجد ملفات IPTV بعد. سينضم الجهاز إلى حسابك، ويمكنك إضافة ملف في أي وقت.</translation>
    </message>
    <message>
        <source>Connect device</source>
        <translation>ربط الجهاز</translation>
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
    <message>
        <source>%1 · %2</source>
        <extracomment>&quot;Continue Watching&quot; from the string table and the position to resume from (&quot;05:07&quot;).</extracomment>
        <translation>‏%L1 · %L2</translation>
    </message>
</context>
<context>
    <name>MoviesController</name>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
</context>
<context>
    <name>MoviesScreen</name>
    <message>
        <source>No profile selected</source>
        <translation>لم يُختر أي ملف</translation>
    </message>
    <message>
        <source>Add or select an IPTV profile to browse movies.</source>
        <translation>أضف ملف IPTV أو اختر واحدًا لتصفح الأفلام.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot;</source>
        <extracomment>The search word of the string table and what was searched for.</extracomment>
        <translation>‏%L1: «%L2»</translation>
    </message>
    <message>
        <source>No movies match your search.</source>
        <translation>لا توجد أفلام تطابق بحثك.</translation>
    </message>
    <message>
        <source>No movies found in this category.</source>
        <translation>لا توجد أفلام في هذه الفئة.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln movie(s)</source>
        <translation>
            <numerusform>لا أفلام</numerusform>
            <numerusform>فيلم واحد</numerusform>
            <numerusform>فيلمان</numerusform>
            <numerusform>%Ln أفلام</numerusform>
            <numerusform>%Ln فيلمًا</numerusform>
            <numerusform>%Ln فيلم</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MpvBackend</name>
    <message>
        <source>the stream was not found on its server (HTTP %1)</source>
        <translation>لم يُعثر على البث في خادمه (HTTP %1)</translation>
    </message>
    <message>
        <source>the stream&apos;s server refused access (HTTP %1)</source>
        <translation>رفض خادم البث الوصول (HTTP %1)</translation>
    </message>
    <message>
        <source>the stream&apos;s server failed (HTTP %1)</source>
        <translation>حدث عطل في خادم البث (HTTP %1)</translation>
    </message>
    <message>
        <source>the stream&apos;s server answered with an error (HTTP %1)</source>
        <translation>ردّ خادم البث بخطأ (HTTP %1)</translation>
    </message>
    <message>
        <source>the stream&apos;s server could not be found (%1)</source>
        <translation>تعذّر العثور على خادم البث (%L1)</translation>
    </message>
    <message>
        <source>the stream&apos;s server could not be found</source>
        <translation>تعذّر العثور على خادم البث</translation>
    </message>
    <message>
        <source>the stream&apos;s server refused the connection</source>
        <translation>رفض خادم البث الاتصال</translation>
    </message>
    <message>
        <source>the stream&apos;s server did not answer in time</source>
        <translation>لم يستجب خادم البث في الوقت المحدد</translation>
    </message>
    <message>
        <source>a secure connection to the stream&apos;s server could not be made</source>
        <translation>تعذّر إنشاء اتصال آمن بخادم البث</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>الملف غير موجود</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>تتعذّر قراءة الملف</translation>
    </message>
    <message>
        <source>the format of the stream is not supported</source>
        <translation>صيغة البث غير مدعومة</translation>
    </message>
</context>
<context>
    <name>MpvCore</name>
    <message>
        <source>the media player could not be loaded: %1</source>
        <translation>تعذّر تحميل مشغّل الوسائط: %L1</translation>
    </message>
    <message>
        <source>the media player could not be created</source>
        <translation>تعذّر إنشاء مشغّل الوسائط</translation>
    </message>
    <message>
        <source>the media player could not be started</source>
        <translation>تعذّر بدء مشغّل الوسائط</translation>
    </message>
</context>
<context>
    <name>NoProfilesView</name>
    <message>
        <source>No IPTV profiles yet</source>
        <translation>لا توجد ملفات IPTV بعد</translation>
    </message>
    <message>
        <source>Add your first Xtream Codes or M3U profile to start watching.</source>
        <translation>أضف أول ملف Xtream Codes أو M3U لتبدأ المشاهدة.</translation>
    </message>
    <message>
        <source>Add IPTV Profile</source>
        <translation>إضافة ملف IPTV</translation>
    </message>
</context>
<context>
    <name>NotFoundPage</name>
    <message>
        <source>Page not found</source>
        <translation>الصفحة غير موجودة</translation>
    </message>
    <message>
        <source>Go to home</source>
        <translation>الانتقال إلى الرئيسية</translation>
    </message>
</context>
<context>
    <name>NotificationListModel</name>
    <message>
        <source>Notification</source>
        <translation>إشعار</translation>
    </message>
</context>
<context>
    <name>NotificationValues</name>
    <message>
        <source>MMM d, yyyy</source>
        <extracomment>Date format of a notification (QLocale format: month, day, year).</extracomment>
        <translation>d MMMM yyyy</translation>
    </message>
    <message>
        <source>Just now</source>
        <translation>الآن</translation>
    </message>
    <message numerus="yes">
        <source>%nm ago</source>
        <extracomment>Minutes since a notification came.</extracomment>
        <translation>
            <numerusform>منذ أقل من دقيقة</numerusform>
            <numerusform>منذ دقيقة</numerusform>
            <numerusform>منذ دقيقتين</numerusform>
            <numerusform>منذ %Ln دقائق</numerusform>
            <numerusform>منذ %Ln دقيقة</numerusform>
            <numerusform>منذ %Ln دقيقة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nh ago</source>
        <extracomment>Hours since a notification came.</extracomment>
        <translation>
            <numerusform>منذ أقل من ساعة</numerusform>
            <numerusform>منذ ساعة</numerusform>
            <numerusform>منذ ساعتين</numerusform>
            <numerusform>منذ %Ln ساعات</numerusform>
            <numerusform>منذ %Ln ساعة</numerusform>
            <numerusform>منذ %Ln ساعة</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%nd ago</source>
        <extracomment>Days since a notification came.</extracomment>
        <translation>
            <numerusform>اليوم</numerusform>
            <numerusform>منذ يوم</numerusform>
            <numerusform>منذ يومين</numerusform>
            <numerusform>منذ %Ln أيام</numerusform>
            <numerusform>منذ %Ln يومًا</numerusform>
            <numerusform>منذ %Ln يوم</numerusform>
        </translation>
    </message>
    <message>
        <source>MMM d, yyyy h:mm AP</source>
        <extracomment>Date and time format of a notification (QLocale format).</extracomment>
        <translation>d MMMM yyyy، h:mm AP</translation>
    </message>
</context>
<context>
    <name>NotificationsController</name>
    <message>
        <source>Could not refresh: %1</source>
        <translation>تعذّر التحديث: ⁨%L1⁩</translation>
    </message>
    <message>
        <source>Could not mark as read: %1</source>
        <translation>تعذّر تعليم الإشعار كمقروء: ⁨%L1⁩</translation>
    </message>
    <message numerus="yes">
        <source>Could not mark %n notifications as read: %1</source>
        <translation>
            <numerusform>تعذّر تعليم الإشعارات كمقروءة: ⁨%L1⁩</numerusform>
            <numerusform>تعذّر تعليم إشعار واحد كمقروء: ⁨%L1⁩</numerusform>
            <numerusform>تعذّر تعليم إشعارين كمقروءين: ⁨%L1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعارات كمقروءة: ⁨%L1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعارًا كمقروء: ⁨%L1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعار كمقروء: ⁨%L1⁩</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NotificationsScreen</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>الإشعارات</translation>
    </message>
    <message>
        <source>Mark all read</source>
        <translation>تعليم الكل كمقروء</translation>
    </message>
    <message>
        <source>You are all caught up</source>
        <translation>لقد اطّلعت على كل شيء</translation>
    </message>
    <message>
        <source>New notifications will show up here.</source>
        <translation>ستظهر الإشعارات الجديدة هنا.</translation>
    </message>
</context>
<context>
    <name>PageHeader</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
</context>
<context>
    <name>PairingProfileModel</name>
    <message>
        <source>Profile</source>
        <translation>ملف</translation>
    </message>
</context>
<context>
    <name>PlaceholderPage</name>
    <message>
        <source>Coming soon</source>
        <translation>قريبًا</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
</context>
<context>
    <name>PlayerController</name>
    <message>
        <source>%1 · %2</source>
        <extracomment>The player&apos;s heading of a channel: its number in the list, then its name.</extracomment>
        <translation>‏%L1 · %L2</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>الصوت مكتوم</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>مستوى الصوت %L1٪</translation>
    </message>
    <message>
        <source>Failed to start playback: no player available</source>
        <translation>تعذّر بدء التشغيل: لا يتوفر مشغّل</translation>
    </message>
    <message>
        <source>Failed to start playback: %1</source>
        <translation>تعذّر بدء التشغيل: %L1</translation>
    </message>
    <message>
        <source>unsupported stream address</source>
        <translation>عنوان بث غير مدعوم</translation>
    </message>
    <message>
        <source>No playable source for this item.</source>
        <translation>لا يتوفر مصدر قابل للتشغيل لهذا العنصر.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>إيقاف</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>الصوت</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>الترجمة</translation>
    </message>
    <message>
        <source>%1 s</source>
        <extracomment>The subtitles&apos; delay in seconds, with its sign: &quot;+0.5 s&quot;.</extracomment>
        <translation>‏%1 ث</translation>
    </message>
    <message>
        <source>Pick a subtitle file (.srt, .ass, .ssa or .vtt) on this computer.</source>
        <translation>اختر ملف ترجمة (.srt أو .ass أو .ssa أو .vtt) على هذا الحاسوب.</translation>
    </message>
    <message>
        <source>Could not load the subtitle file: %1</source>
        <translation>تعذر تحميل ملف الترجمة: %1</translation>
    </message>
    <message>
        <source>Fit</source>
        <extracomment>The picture shown whole, at its own shape.</extracomment>
        <translation>ملاءمة</translation>
    </message>
    <message>
        <source>Fill</source>
        <extracomment>The picture enlarged until it covers the player, its edges cut off.</extracomment>
        <translation>ملء</translation>
    </message>
    <message>
        <source>Normal</source>
        <extracomment>The normal playback speed in the speed menu.</extracomment>
        <translation>عادية</translation>
    </message>
    <message>
        <source>Open in the default application</source>
        <translation>فتح في التطبيق الافتراضي</translation>
    </message>
    <message>
        <source>Open in %1</source>
        <translation>فتح في %1</translation>
    </message>
    <message>
        <source>That player is no longer installed.</source>
        <translation>لم يعد هذا المشغّل مثبّتًا.</translation>
    </message>
    <message>
        <source>No application opens this stream.</source>
        <translation>لا يوجد تطبيق يفتح هذا البث.</translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>تعذّر تشغيل %1.</translation>
    </message>
    <message>
        <source>Opened in the default application.</source>
        <translation>فُتح في التطبيق الافتراضي.</translation>
    </message>
    <message>
        <source>Opened in %1.</source>
        <translation>فُتح في %1.</translation>
    </message>
</context>
<context>
    <name>PlayerErrorView</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Retrying…</source>
        <translation>جارٍ إعادة المحاولة…</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Previous channel</source>
        <translation>القناة السابقة</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>القناة التالية</translation>
    </message>
    <message>
        <source>Open in external player</source>
        <translation>فتح في مشغّل خارجي</translation>
    </message>
</context>
<context>
    <name>PlayerKeyHelp</name>
    <message>
        <source>Play or pause</source>
        <translation>تشغيل أو إيقاف مؤقت</translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds back</source>
        <translation>
            <numerusform>رجوع %Ln ثانية</numerusform>
            <numerusform>رجوع ثانية</numerusform>
            <numerusform>رجوع ثانيتين</numerusform>
            <numerusform>رجوع %Ln ثوانٍ</numerusform>
            <numerusform>رجوع %Ln ثانية</numerusform>
            <numerusform>رجوع %Ln ثانية</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln seconds on</source>
        <translation>
            <numerusform>تقدّم %Ln ثانية</numerusform>
            <numerusform>تقدّم ثانية</numerusform>
            <numerusform>تقدّم ثانيتين</numerusform>
            <numerusform>تقدّم %Ln ثوانٍ</numerusform>
            <numerusform>تقدّم %Ln ثانية</numerusform>
            <numerusform>تقدّم %Ln ثانية</numerusform>
        </translation>
    </message>
    <message>
        <source>Louder</source>
        <translation>رفع الصوت</translation>
    </message>
    <message>
        <source>Quieter</source>
        <translation>خفض الصوت</translation>
    </message>
    <message>
        <source>Sound off or on</source>
        <translation>كتم الصوت أو إعادته</translation>
    </message>
    <message>
        <source>Full screen on or off</source>
        <translation>ملء الشاشة أو الخروج منه</translation>
    </message>
    <message>
        <source>Leave full screen, else the player</source>
        <translation>الخروج من ملء الشاشة، وإلا فمن المشغّل</translation>
    </message>
    <message>
        <source>Previous channel</source>
        <translation>القناة السابقة</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>القناة التالية</translation>
    </message>
    <message>
        <source>The list of channels, open or closed</source>
        <translation>قائمة القنوات، فتحها أو إغلاقها</translation>
    </message>
</context>
<context>
    <name>PlayerScreen</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>الصوت</translation>
    </message>
    <message>
        <source>Subtitles</source>
        <translation>الترجمة</translation>
    </message>
    <message>
        <source>Previous channel</source>
        <translation>القناة السابقة</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>إيقاف مؤقت</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>القناة التالية</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>الخروج من ملء الشاشة</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>ملء الشاشة</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>القنوات</translation>
    </message>
    <message>
        <source>More</source>
        <translation>المزيد</translation>
    </message>
    <message>
        <source>Back %1 seconds</source>
        <translation>رجوع %1 ثوانٍ</translation>
    </message>
    <message>
        <source>Forward %1 seconds</source>
        <translation>تقديم %1 ثوانٍ</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>إلغاء كتم الصوت</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>كتم الصوت</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>مستوى الصوت</translation>
    </message>
    <message>
        <source>Playback speed</source>
        <translation>سرعة التشغيل</translation>
    </message>
    <message>
        <source>Picture: %1</source>
        <translation>الصورة: %1</translation>
    </message>
</context>
<context>
    <name>PlayerTypes</name>
    <message>
        <source>Buffering is taking too long — reconnecting…</source>
        <translation>يستغرق التحميل المؤقت وقتاً طويلاً — جارٍ إعادة الاتصال…</translation>
    </message>
    <message>
        <source>The stream was interrupted — reconnecting…</source>
        <translation>انقطع البث — جارٍ إعادة الاتصال…</translation>
    </message>
    <message>
        <source>Unable to play this stream. Please try another source.</source>
        <translation>يتعذّر تشغيل هذا البث. يُرجى تجربة مصدر آخر.</translation>
    </message>
    <message>
        <source>Reconnect failed: %1</source>
        <translation>فشلت إعادة الاتصال: %L1</translation>
    </message>
</context>
<context>
    <name>PlaylistFile</name>
    <message>
        <source>The file %1 is not there.</source>
        <translation>الملف %1 غير موجود.</translation>
    </message>
    <message>
        <source>The file is larger than the service accepts.</source>
        <translation>الملف أكبر مما تقبله الخدمة.</translation>
    </message>
    <message>
        <source>The file %1 could not be read.</source>
        <translation>تعذّرت قراءة الملف %1.</translation>
    </message>
</context>
<context>
    <name>ProfileCard</name>
    <message>
        <source>Default</source>
        <translation>افتراضي</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>قنوات</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>أفلام</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>مسلسلات</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>تحديث</translation>
    </message>
    <message>
        <source>Set Default</source>
        <translation>تعيين افتراضي</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Open now</source>
        <translation>مفتوح الآن</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>تعديل</translation>
    </message>
    <message>
        <source>Set the guide address</source>
        <translation>عيّن عنوان الدليل</translation>
    </message>
</context>
<context>
    <name>ProfileSwitcher</name>
    <message>
        <source>Profiles</source>
        <translation>الملفات</translation>
    </message>
    <message>
        <source>Profile: %1</source>
        <translation>الملف: %1</translation>
    </message>
    <message>
        <source>Manage profiles</source>
        <translation>إدارة الملفات</translation>
    </message>
</context>
<context>
    <name>ProfilesScreen</name>
    <message>
        <source>My IPTV Profiles</source>
        <translation>ملفات IPTV الخاصة بي</translation>
    </message>
    <message>
        <source>Add Profile</source>
        <translation>إضافة ملف</translation>
    </message>
</context>
<context>
    <name>ProgrammeSheet</name>
    <message>
        <source>%1 · %2</source>
        <translation>‏%L1 · %L2</translation>
    </message>
</context>
<context>
    <name>RecentTile</name>
    <message>
        <source>File not found · %1</source>
        <translation>الملف غير موجود · %L1</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>إزالة</translation>
    </message>
    <message>
        <source>Remove from the list</source>
        <translation>إزالة من القائمة</translation>
    </message>
</context>
<context>
    <name>ReconnectingPlayerEngine</name>
    <message>
        <source>the player has been closed</source>
        <translation>أُغلق المشغّل</translation>
    </message>
    <message>
        <source>unsupported stream address</source>
        <translation>عنوان بث غير مدعوم</translation>
    </message>
</context>
<context>
    <name>ResultSection</name>
    <message>
        <source>No matches</source>
        <translation>لا نتائج مطابقة</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>‏%1 · %2</translation>
    </message>
</context>
<context>
    <name>SearchController</name>
    <message>
        <source>Nothing matched &quot;%1&quot;. Try a different keyword.</source>
        <translation>لا شيء يطابق «%L1». جرّب كلمة أخرى.</translation>
    </message>
    <message>
        <source>%L1+</source>
        <translation>+%L1</translation>
    </message>
    <message>
        <source>%L1 of %L2</source>
        <translation>%L1 من %L2</translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Clear</source>
        <translation>مسح</translation>
    </message>
    <message>
        <source>Clear the search</source>
        <translation>مسح البحث</translation>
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
    <name>SectionHeader</name>
    <message>
        <source>See all</source>
        <translation>عرض الكل</translation>
    </message>
</context>
<context>
    <name>SeekBar</name>
    <message>
        <source>Position</source>
        <translation>الموضع</translation>
    </message>
</context>
<context>
    <name>SeriesCard</name>
    <message>
        <source>Untitled</source>
        <translation>بلا عنوان</translation>
    </message>
</context>
<context>
    <name>SeriesController</name>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
    <message>
        <source>No series found</source>
        <translation>لا توجد مسلسلات</translation>
    </message>
    <message>
        <source>No matching series</source>
        <translation>لا توجد مسلسلات مطابقة</translation>
    </message>
    <message>
        <source>Series will appear here once this profile finishes syncing.</source>
        <translation>ستظهر المسلسلات هنا بعد اكتمال مزامنة هذا الملف.</translation>
    </message>
    <message>
        <source>Try a different category or search term.</source>
        <translation>جرّب فئة أخرى أو كلمة بحث مختلفة.</translation>
    </message>
    <message>
        <source>Full seasons and episodes for this series become available once your library finishes a full sync. Please try again in a moment.</source>
        <translation>ستتوفر مواسم هذا المسلسل وحلقاته كاملةً بعد اكتمال المزامنة الكاملة لمكتبتك. يُرجى المحاولة مرة أخرى بعد قليل.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
    </message>
    <message>
        <source>This profile has no series.</source>
        <translation>لا توجد مسلسلات في هذا الملف الشخصي.</translation>
    </message>
</context>
<context>
    <name>SeriesDetailController</name>
    <message>
        <source>This episode has no playable source yet.</source>
        <translation>لا يوجد مصدر قابل للتشغيل لهذه الحلقة بعد.</translation>
    </message>
    <message>
        <source>This series has no additional details to show.</source>
        <translation>لا توجد تفاصيل إضافية لعرضها عن هذا المسلسل.</translation>
    </message>
    <message>
        <source>%1 • %2</source>
        <extracomment>The season count and the episode count of a series: &quot;3 seasons • 28 episodes&quot;.</extracomment>
        <translation>‏%L1 • %L2</translation>
    </message>
    <message numerus="yes">
        <source>%n seasons</source>
        <translation>
            <numerusform>لا مواسم</numerusform>
            <numerusform>موسم واحد</numerusform>
            <numerusform>موسمان</numerusform>
            <numerusform>%Ln مواسم</numerusform>
            <numerusform>%Ln موسمًا</numerusform>
            <numerusform>%Ln موسم</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n episodes</source>
        <translation>
            <numerusform>لا حلقات</numerusform>
            <numerusform>حلقة واحدة</numerusform>
            <numerusform>حلقتان</numerusform>
            <numerusform>%Ln حلقات</numerusform>
            <numerusform>%Ln حلقة</numerusform>
            <numerusform>%Ln حلقة</numerusform>
        </translation>
    </message>
    <message>
        <source>E%1</source>
        <extracomment>An episode&apos;s number before its title, shortened: &quot;E5&quot;.</extracomment>
        <translation>الحلقة %L1</translation>
    </message>
    <message>
        <source>Episode %1</source>
        <translation>الحلقة %L1</translation>
    </message>
    <message>
        <source>Episode</source>
        <translation>حلقة</translation>
    </message>
</context>
<context>
    <name>SeriesDetailReader</name>
    <message>
        <source>Episode</source>
        <translation>حلقة</translation>
    </message>
    <message>
        <source>Season %1</source>
        <translation>الموسم %L1</translation>
    </message>
    <message>
        <source>S%1 · E%2</source>
        <extracomment>Season and episode numbers, shortened: &quot;S2 · E5&quot;.</extracomment>
        <translation>الموسم %L1 · الحلقة %L2</translation>
    </message>
    <message>
        <source>Episode %1</source>
        <translation>الحلقة %L1</translation>
    </message>
</context>
<context>
    <name>SeriesDetailScreen</name>
    <message>
        <source>No episodes available</source>
        <translation>لا توجد حلقات متاحة</translation>
    </message>
    <message>
        <source>This series has no episodes to play yet.</source>
        <translation>لا توجد في هذا المسلسل حلقات لتشغيلها بعد.</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>بلا عنوان</translation>
    </message>
    <message>
        <source>Remove from favourites</source>
        <translation>إزالة من المفضلة</translation>
    </message>
    <message>
        <source>Add to favourites</source>
        <translation>إضافة إلى المفضلة</translation>
    </message>
</context>
<context>
    <name>SeriesDetailSheet</name>
    <message>
        <source>Details unavailable</source>
        <translation>التفاصيل غير متاحة</translation>
    </message>
    <message>
        <source>This series has no additional details to show.</source>
        <translation>لا توجد تفاصيل إضافية لعرضها عن هذا المسلسل.</translation>
    </message>
    <message>
        <source>No episodes found</source>
        <translation>لم يُعثر على حلقات</translation>
    </message>
    <message>
        <source>This series has no playable episodes yet.</source>
        <translation>لا توجد في هذا المسلسل حلقات قابلة للتشغيل بعد.</translation>
    </message>
</context>
<context>
    <name>SeriesScreen</name>
    <message>
        <source>No profile selected</source>
        <translation>لم يُختر أي ملف</translation>
    </message>
    <message>
        <source>Add or select an IPTV profile to browse your series library.</source>
        <translation>أضف ملف IPTV أو اختر واحدًا لتصفح مكتبة مسلسلاتك.</translation>
    </message>
    <message>
        <source>Search series</source>
        <translation>ابحث في المسلسلات</translation>
    </message>
    <message>
        <source>All</source>
        <translation>الكل</translation>
    </message>
    <message numerus="yes">
        <source>%Ln series</source>
        <translation>
            <numerusform>لا مسلسلات</numerusform>
            <numerusform>مسلسل واحد</numerusform>
            <numerusform>مسلسلان</numerusform>
            <numerusform>%Ln مسلسلات</numerusform>
            <numerusform>%Ln مسلسلًا</numerusform>
            <numerusform>%Ln مسلسل</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SeriesSheet</name>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
    </message>
</context>
<context>
    <name>SettingsController</name>
    <message>
        <source>%1 • %2 • custom accent</source>
        <translation>‏%L1 • %L2 • لون مميز مخصص</translation>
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
    <message>
        <source>Follow the system</source>
        <translation>اتباع النظام</translation>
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
    <message>
        <source>Playback</source>
        <translation>التشغيل</translation>
    </message>
    <message>
        <source>Hardware decoding</source>
        <translation>فك الترميز بالعتاد</translation>
    </message>
    <message>
        <source>Decode video on the graphics card where it works</source>
        <translation>فك ترميز الفيديو ببطاقة الرسوميات حيث يعمل ذلك</translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation>الإشعارات</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>إشعارات سطح المكتب</translation>
    </message>
    <message>
        <source>New notifications and finished imports, while Solvane is in the background</source>
        <translation>الإشعارات الجديدة والاستيرادات المكتملة، حين يعمل سولفان في الخلفية</translation>
    </message>
    <message>
        <source>Connect to another device</source>
        <translation>الاتصال بجهاز آخر</translation>
    </message>
    <message>
        <source>Use the account of your other phone or computer here, with its favourites and progress</source>
        <translation>استخدم هنا حساب هاتفك أو حاسوبك الآخر، مع مفضلاته وتقدّم المشاهدة</translation>
    </message>
    <message>
        <source>Approve another device</source>
        <translation>الموافقة على جهاز آخر</translation>
    </message>
    <message>
        <source>Enter the code another device shows to let it use this account</source>
        <translation>أدخل الرمز الذي يعرضه جهاز آخر ليستخدم هذا الحساب</translation>
    </message>
    <message>
        <source>Solvane • %1</source>
        <extracomment>The product&apos;s name and its version number, at the foot of the settings.</extracomment>
        <translation>سولفان • ⁨%1⁩</translation>
    </message>
    <message>
        <source>Go back at the end</source>
        <translation>الرجوع عند النهاية</translation>
    </message>
    <message>
        <source>When a film or a file ends, the player returns to the page it came from</source>
        <translation>عند انتهاء فيلم أو ملف، يعود المشغّل إلى الصفحة التي فُتح منها</translation>
    </message>
    <message>
        <source>When a film or a file ends, the player stops on the last picture</source>
        <translation>عند انتهاء فيلم أو ملف، يتوقف المشغّل على آخر صورة</translation>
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
    <name>SvTextField</name>
    <message>
        <source>Clear</source>
        <translation>مسح</translation>
    </message>
</context>
<context>
    <name>SvTheme</name>
    <message>
        <source>Midnight</source>
        <translation>منتصف الليل</translation>
    </message>
    <message>
        <source>Cinematic dark</source>
        <translation>داكن سينمائي</translation>
    </message>
    <message>
        <source>Aurora</source>
        <translation>الشفق</translation>
    </message>
    <message>
        <source>Frosted glass</source>
        <translation>زجاج ضبابي</translation>
    </message>
    <message>
        <source>Carbon</source>
        <translation>كربون</translation>
    </message>
    <message>
        <source>Industrial grid</source>
        <translation>شبكة صناعية</translation>
    </message>
    <message>
        <source>Ocean</source>
        <translation>المحيط</translation>
    </message>
    <message>
        <source>Soft &amp; rounded</source>
        <translation>ناعم ومستدير</translation>
    </message>
    <message>
        <source>Crystal</source>
        <translation>كريستال</translation>
    </message>
    <message>
        <source>Bright &amp; minimal</source>
        <translation>فاتح وبسيط</translation>
    </message>
</context>
<context>
    <name>TabPlaceholder</name>
    <message>
        <source>Coming soon</source>
        <translation>قريبًا</translation>
    </message>
</context>
<context>
    <name>TrackNames</name>
    <message>
        <source>Arabic</source>
        <translation>العربية</translation>
    </message>
    <message>
        <source>English</source>
        <translation>الإنجليزية</translation>
    </message>
    <message>
        <source>French</source>
        <translation>الفرنسية</translation>
    </message>
    <message>
        <source>German</source>
        <translation>الألمانية</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>الإسبانية</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>الإيطالية</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>البرتغالية</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>الروسية</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>التركية</translation>
    </message>
    <message>
        <source>Persian</source>
        <translation>الفارسية</translation>
    </message>
    <message>
        <source>Urdu</source>
        <translation>الأردية</translation>
    </message>
    <message>
        <source>Hindi</source>
        <translation>الهندية</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>العبرية</translation>
    </message>
    <message>
        <source>Kurdish</source>
        <translation>الكردية</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>الصينية</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>اليابانية</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>الكورية</translation>
    </message>
    <message>
        <source>Dutch</source>
        <translation>الهولندية</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>اليونانية</translation>
    </message>
    <message>
        <source>Polish</source>
        <translation>البولندية</translation>
    </message>
    <message>
        <source>Swedish</source>
        <translation>السويدية</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>الإندونيسية</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>الملايوية</translation>
    </message>
    <message>
        <source>Bengali</source>
        <translation>البنغالية</translation>
    </message>
    <message>
        <source>Ukrainian</source>
        <translation>الأوكرانية</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>التايلاندية</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>الفيتنامية</translation>
    </message>
    <message>
        <source>Somali</source>
        <translation>الصومالية</translation>
    </message>
    <message>
        <source>Amharic</source>
        <translation>الأمهرية</translation>
    </message>
    <message>
        <source>Tamil</source>
        <translation>التاميلية</translation>
    </message>
    <message>
        <source>mono</source>
        <extracomment>An audio track&apos;s channel layout: one channel.</extracomment>
        <translation>أحادي</translation>
    </message>
    <message>
        <source>stereo</source>
        <extracomment>An audio track&apos;s channel layout: two channels.</extracomment>
        <translation>ستيريو</translation>
    </message>
    <message numerus="yes">
        <source>%n channels</source>
        <extracomment>An audio track&apos;s channel layout by its number of channels.</extracomment>
        <translation>
            <numerusform>بلا قنوات</numerusform>
            <numerusform>قناة واحدة</numerusform>
            <numerusform>قناتان</numerusform>
            <numerusform>‏%Ln قنوات</numerusform>
            <numerusform>‏%Ln قناة</numerusform>
            <numerusform>‏%Ln قناة</numerusform>
        </translation>
    </message>
    <message>
        <source>Track %1</source>
        <extracomment>A track of a film that does not say its language or name: its number.</extracomment>
        <translation>المسار %1</translation>
    </message>
    <message>
        <source>Forced</source>
        <extracomment>A subtitle track shown only where the film&apos;s speech is in another language.</extracomment>
        <translation>إجبارية</translation>
    </message>
</context>
<context>
    <name>TrackSheet</name>
    <message>
        <source>Load a subtitle file</source>
        <translation>تحميل ملف ترجمة</translation>
    </message>
    <message>
        <source>Subtitle files (%1)</source>
        <translation>ملفات الترجمة (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>كل الملفات (*)</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>جارٍ التحميل…</translation>
    </message>
    <message>
        <source>Load subtitle file…</source>
        <translation>تحميل ملف ترجمة…</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>التأخير</translation>
    </message>
    <message>
        <source>Subtitles earlier</source>
        <translation>تقديم الترجمة</translation>
    </message>
    <message>
        <source>Subtitles later</source>
        <translation>تأخير الترجمة</translation>
    </message>
    <message>
        <source>No delay</source>
        <translation>بلا تأخير</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>الحجم</translation>
    </message>
    <message>
        <source>Smaller subtitles</source>
        <translation>ترجمة أصغر</translation>
    </message>
    <message>
        <source>Larger subtitles</source>
        <translation>ترجمة أكبر</translation>
    </message>
</context>
<context>
    <name>TvPairingController</name>
    <message>
        <source>Could not start pairing. Please try again.</source>
        <translation>تعذّر بدء الربط. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>TV connected!</source>
        <translation>تم ربط التلفاز!</translation>
    </message>
    <message>
        <source>expired</source>
        <extracomment>The pairing code&apos;s time has run out.</extracomment>
        <translation>انتهت الصلاحية</translation>
    </message>
    <message>
        <source>The TV was approved, but this device could not save the connection. Please try again.</source>
        <translation>تمت الموافقة على التلفاز، لكن تعذّر على هذا الجهاز حفظ الاتصال. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Your other device approved, but this computer could not save the connection. Please try again.</source>
        <translation>وافق جهازك الآخر، لكن تعذّر على هذا الحاسوب حفظ الاتصال. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Connected: this computer now uses your other device&apos;s account.</source>
        <translation>تم الاتصال: يستخدم هذا الحاسوب الآن حساب جهازك الآخر.</translation>
    </message>
</context>
<context>
    <name>TvPairingScreen</name>
    <message>
        <source>Connect your TV</source>
        <translation>اربط تلفازك</translation>
    </message>
    <message>
        <source>Scan with your phone</source>
        <translation>امسح الرمز بهاتفك</translation>
    </message>
    <message>
        <source>Open the camera on your phone and scan this code to sign in to Solvane.</source>
        <translation>افتح الكاميرا على هاتفك وامسح هذا الرمز لتسجيل الدخول إلى سولفان.</translation>
    </message>
    <message>
        <source>QR expired</source>
        <translation>انتهت صلاحية رمز QR</translation>
    </message>
    <message>
        <source>Generate New QR</source>
        <translation>إنشاء رمز QR جديد</translation>
    </message>
    <message>
        <source>Or enter this code at %1</source>
        <translation>أو أدخل هذا الرمز في ⁦%L1⁩</translation>
    </message>
    <message>
        <source>Expires in %1</source>
        <translation>تنتهي صلاحيته خلال %L1</translation>
    </message>
    <message>
        <source>Waiting for confirmation on your phone…</source>
        <translation>بانتظار التأكيد على هاتفك…</translation>
    </message>
    <message>
        <source>Connect to your account again</source>
        <translation>الاتصال بحسابك مجددًا</translation>
    </message>
    <message>
        <source>Connect to another device</source>
        <translation>الاتصال بجهاز آخر</translation>
    </message>
    <message>
        <source>Approve on your other device</source>
        <translation>وافق من جهازك الآخر</translation>
    </message>
    <message>
        <source>On a phone or computer that uses your account, scan this code, or open Settings there, choose “Approve another device” and enter the code. This computer then uses that account: its profiles, favourites and progress.</source>
        <translation>على هاتف أو حاسوب يستخدم حسابك، امسح هذا الرمز، أو افتح الإعدادات هناك واختر «الموافقة على جهاز آخر» وأدخل الرمز. بعدها يستخدم هذا الحاسوب ذلك الحساب: ملفاته ومفضلاته وتقدّم المشاهدة.</translation>
    </message>
    <message>
        <source>Waiting for approval on your other device…</source>
        <translation>في انتظار الموافقة من جهازك الآخر…</translation>
    </message>
</context>
<context>
    <name>UpdateGate</name>
    <message>
        <source>Solvane is temporarily under maintenance.</source>
        <translation>سولفان قيد الصيانة مؤقتًا.</translation>
    </message>
    <message>
        <source>Could not check for updates. Please try again.</source>
        <translation>تعذّر التحقق من وجود تحديثات. يُرجى المحاولة مرة أخرى.</translation>
    </message>
    <message>
        <source>Under maintenance</source>
        <translation>قيد الصيانة</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message>
        <source>Update required</source>
        <translation>التحديث مطلوب</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>يتوفر تحديث</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>حدّث الآن</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>لاحقًا</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>التطبيق محدَّث</translation>
    </message>
    <message>
        <source>You are running the latest version of Solvane.</source>
        <translation>أنت تستخدم أحدث إصدار من سولفان.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
    </message>
    <message>
        <source>Solvane %1 is installed through your system: update it from its software centre or package manager.</source>
        <translation>سولفان %1 مثبّت عبر نظامك: حدّثه من مركز البرمجيات فيه أو من مدير الحزم.</translation>
    </message>
</context>
<context>
    <name>WelcomeScreen</name>
    <message>
        <source>Your premium IPTV &amp; universal media player.</source>
        <translation>مشغّلك المتميّز لقنوات IPTV ولجميع الوسائط.</translation>
    </message>
    <message>
        <source>Sign in instantly by scanning a QR code with your phone.</source>
        <translation>سجّل الدخول فوراً بمسح رمز QR بهاتفك.</translation>
    </message>
    <message>
        <source>Enter a pairing code shown on another device.</source>
        <translation>أدخل رمز الاقتران الظاهر على جهاز آخر.</translation>
    </message>
    <message>
        <source>Server URL, username and password.</source>
        <translation>رابط الخادم واسم المستخدم وكلمة المرور.</translation>
    </message>
    <message>
        <source>Add an M3U URL or file.</source>
        <translation>أضف رابط M3U أو ملفاً.</translation>
    </message>
    <message>
        <source>Skip for now</source>
        <translation>تخطي الآن</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>This link cannot be opened in Solvane.</source>
        <translation>لا يمكن فتح هذا الرابط في سولفان.</translation>
    </message>
</context>
<context>
    <name>solvane::AddProfileController</name>
    <message>
        <source>Saving…</source>
        <translation>جارٍ الحفظ…</translation>
    </message>
    <message>
        <source>Save &amp; Import</source>
        <translation>حفظ واستيراد</translation>
    </message>
    <message>
        <source>Please enter a profile name.</source>
        <translation>يُرجى إدخال اسم للملف.</translation>
    </message>
    <message>
        <source>Please enter an M3U URL.</source>
        <translation>يُرجى إدخال رابط M3U.</translation>
    </message>
    <message>
        <source>Source validation failed.</source>
        <translation>تعذّر التحقق من المصدر.</translation>
    </message>
    <message>
        <source>Connection successful.</source>
        <translation>تم الاتصال بنجاح.</translation>
    </message>
    <message>
        <source>Profile added — importing your playlist in the background.</source>
        <translation>تمت إضافة الملف، ويجري استيراد قائمة التشغيل في الخلفية.</translation>
    </message>
    <message>
        <source>Could not add profile: %1</source>
        <translation>تعذّرت إضافة الملف: %L1</translation>
    </message>
    <message>
        <source>Importing…</source>
        <translation>جارٍ الاستيراد…</translation>
    </message>
    <message>
        <source>The new profile is no longer there.</source>
        <translation>لم يعد الملف الجديد موجودًا.</translation>
    </message>
    <message>
        <source>This profile no longer exists.</source>
        <translation>لم يعد هذا الملف موجودًا.</translation>
    </message>
    <message>
        <source>Please enter the server URL.</source>
        <translation>يُرجى إدخال رابط الخادم.</translation>
    </message>
    <message>
        <source>Please enter the username.</source>
        <translation>يُرجى إدخال اسم المستخدم.</translation>
    </message>
    <message>
        <source>Please enter the password.</source>
        <translation>يُرجى إدخال كلمة المرور.</translation>
    </message>
    <message>
        <source>One line of text, at most 512 characters.</source>
        <translation>سطر واحد من النص، 512 حرفًا على الأكثر.</translation>
    </message>
    <message>
        <source>Profile saved — importing your playlist again.</source>
        <translation>حُفظ الملف — جارٍ استيراد قائمة التشغيل من جديد.</translation>
    </message>
    <message>
        <source>Profile saved.</source>
        <translation>حُفظ الملف.</translation>
    </message>
    <message>
        <source>The profile could not be saved.</source>
        <translation>تعذّر حفظ الملف.</translation>
    </message>
    <message>
        <source>The file is no longer at %1. Choose it again.</source>
        <translation>لم يعد الملف في %1. اختره مرة أخرى.</translation>
    </message>
    <message>
        <source>The file is larger than the service accepts.</source>
        <translation>الملف أكبر مما تقبله الخدمة.</translation>
    </message>
    <message>
        <source>This profile reads its playlist from an address; add a new profile for the file.</source>
        <translation>يقرأ هذا الملف الشخصي قائمة تشغيله من عنوان؛ أضف ملفًا شخصيًا جديدًا لهذا الملف.</translation>
    </message>
    <message>
        <source>Each guide address must start with http:// or https://.</source>
        <translation>يجب أن يبدأ كل عنوان دليل بـ http:// أو https://.</translation>
    </message>
    <message>
        <source>The file is a playlist the service can import.</source>
        <translation>الملف قائمة تشغيل تستطيع الخدمة استيرادها.</translation>
    </message>
</context>
<context>
    <name>solvane::BootstrapController</name>
    <message>
        <source>Starting…</source>
        <translation>جارٍ البدء…</translation>
    </message>
    <message>
        <source>Preparing your device…</source>
        <translation>جارٍ تجهيز جهازك…</translation>
    </message>
    <message>
        <source>Could not reach Solvane. Check your connection.</source>
        <translation>تعذّر الوصول إلى سولفان. تحقّق من اتصالك.</translation>
    </message>
    <message>
        <source>Retrying…</source>
        <translation>جارٍ إعادة المحاولة…</translation>
    </message>
    <message>
        <source>Solvane could not open its data on this computer.</source>
        <translation>تعذّر على سولفان فتح بياناته على هذا الحاسوب.</translation>
    </message>
    <message>
        <source>Solvane keeps your sign-in locked with a key in your desktop&apos;s keyring, and the keyring is locked or not running. Unlock it and Solvane goes on by itself, or choose another way below.</source>
        <translation>يحفظ سولفان تسجيل دخولك مقفلًا بمفتاح في حلقة مفاتيح سطح المكتب، وحلقة المفاتيح مقفلة أو لا تعمل. افتح قفلها وسيتابع سولفان من تلقاء نفسه، أو اختر طريقة أخرى أدناه.</translation>
    </message>
    <message>
        <source>The key that opens your saved sign-in is gone from this computer: the keyring was reset or the key file was deleted. Without it Solvane cannot open your account here.</source>
        <translation>اختفى من هذا الحاسوب المفتاح الذي يفتح تسجيل دخولك المحفوظ: أُعيد ضبط حلقة المفاتيح أو حُذف ملف المفتاح. ولا يستطيع سولفان من دونه فتح حسابك هنا.</translation>
    </message>
    <message>
        <source>Your sign-in cannot be opened</source>
        <translation>يتعذّر فتح تسجيل دخولك</translation>
    </message>
    <message>
        <source>Start fresh?</source>
        <translation>البدء من جديد؟</translation>
    </message>
    <message>
        <source>This computer gets a new, empty account. Your favourites and progress on the service stay with your old account; to keep using them, connect from another device instead.</source>
        <translation>سيحصل هذا الحاسوب على حساب جديد فارغ. تبقى مفضلاتك وتقدّم المشاهدة على الخدمة مع حسابك القديم؛ وللاستمرار في استخدامها اتصل من جهاز آخر بدلًا من ذلك.</translation>
    </message>
    <message>
        <source>Start fresh</source>
        <translation>البدء من جديد</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
</context>
<context>
    <name>solvane::DesktopNotifier</name>
    <message>
        <source>New notification</source>
        <translation>إشعار جديد</translation>
    </message>
    <message>
        <source>Import failed</source>
        <translation>فشل الاستيراد</translation>
    </message>
    <message>
        <source>%1 could not be imported.</source>
        <translation>تعذّر استيراد %1.</translation>
    </message>
    <message>
        <source>%1 could not be imported: %2</source>
        <translation>تعذّر استيراد %1: %2</translation>
    </message>
    <message>
        <source>Import finished</source>
        <translation>اكتمل الاستيراد</translation>
    </message>
    <message numerus="yes">
        <source>%1 is ready: %Ln channels</source>
        <translation>
            <numerusform>‏%1 جاهز: لا قنوات</numerusform>
            <numerusform>‏%1 جاهز: قناة واحدة</numerusform>
            <numerusform>‏%1 جاهز: قناتان</numerusform>
            <numerusform>‏%1 جاهز: %Ln قنوات</numerusform>
            <numerusform>‏%1 جاهز: %Ln قناة</numerusform>
            <numerusform>‏%1 جاهز: %Ln قناة</numerusform>
        </translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
</context>
<context>
    <name>solvane::ProfileListModel</name>
    <message>
        <source>Active</source>
        <translation>نشط</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>معطّل</translation>
    </message>
    <message>
        <source>M3U URL</source>
        <translation>رابط M3U</translation>
    </message>
    <message>
        <source>M3U File</source>
        <translation>ملف M3U</translation>
    </message>
    <message>
        <source>Last sync: Never</source>
        <translation>آخر مزامنة: لم تتم بعد</translation>
    </message>
    <message>
        <source>MMM d, yyyy h:mm AP</source>
        <extracomment>How the time of the last sync is written: a QLocale date-time pattern.</extracomment>
        <translation>d MMM yyyy، h:mm AP</translation>
    </message>
    <message>
        <source>Last sync: %1</source>
        <translation>آخر مزامنة: %L1</translation>
    </message>
    <message>
        <source>Waiting to import…</source>
        <translation>في انتظار الاستيراد…</translation>
    </message>
    <message numerus="yes">
        <source>Importing… %Ln entries so far</source>
        <translation>
            <numerusform>جارٍ الاستيراد… %Ln إدخال حتى الآن</numerusform>
            <numerusform>جارٍ الاستيراد… إدخال واحد (%Ln) حتى الآن</numerusform>
            <numerusform>جارٍ الاستيراد… %Ln إدخالان حتى الآن</numerusform>
            <numerusform>جارٍ الاستيراد… %Ln إدخالات حتى الآن</numerusform>
            <numerusform>جارٍ الاستيراد… %Ln إدخالًا حتى الآن</numerusform>
            <numerusform>جارٍ الاستيراد… %Ln إدخال حتى الآن</numerusform>
        </translation>
    </message>
    <message>
        <source>Importing…</source>
        <translation>جارٍ الاستيراد…</translation>
    </message>
    <message>
        <source>The import failed.</source>
        <translation>فشل الاستيراد.</translation>
    </message>
    <message>
        <source>The import failed: %1</source>
        <translation>فشل الاستيراد: %1</translation>
    </message>
</context>
<context>
    <name>solvane::ProfilesController</name>
    <message>
        <source>Refreshing playlist in the background…</source>
        <translation>جارٍ تحديث قائمة التشغيل في الخلفية…</translation>
    </message>
    <message>
        <source>Delete profile?</source>
        <translation>حذف الملف؟</translation>
    </message>
    <message>
        <source>This removes &quot;%1&quot; and its cached content. Cloud favorites remain in your account.</source>
        <translation>سيؤدي هذا إلى إزالة «%L1» ومحتواه المخزّن مؤقتاً. تبقى المفضلة السحابية في حسابك.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
    <message>
        <source>Where is the playlist file?</source>
        <translation>أين ملف قائمة التشغيل؟</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer where it was on this computer. Choose it again, or import the copy the service keeps.</source>
        <translation>لم يعد «%1» في مكانه على هذا الحاسوب. اختره مرة أخرى، أو استورد النسخة التي تحتفظ بها الخدمة.</translation>
    </message>
    <message>
        <source>Choose the file</source>
        <translation>اختر الملف</translation>
    </message>
    <message>
        <source>Use the service&apos;s copy</source>
        <translation>استخدم نسخة الخدمة</translation>
    </message>
    <message>
        <source>The playlist file changed — sending it and importing it again…</source>
        <translation>تغيّر ملف قائمة التشغيل — جارٍ إرساله واستيراده من جديد…</translation>
    </message>
</context>
</TS>
