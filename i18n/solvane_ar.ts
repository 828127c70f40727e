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
</context>
<context>
    <name>BrandMark</name>
    <message>
        <source>Solvane</source>
        <translation>سولفان</translation>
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
        <translation>%1 · %2</translation>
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
        <translation>%1: «%2»</translation>
    </message>
    <message>
        <source>No movies match your search.</source>
        <translation>لا توجد أفلام تطابق بحثك.</translation>
    </message>
    <message>
        <source>No movies found in this category.</source>
        <translation>لا توجد أفلام في هذه الفئة.</translation>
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
        <translation>%1 • %2</translation>
    </message>
    <message numerus="yes">
        <source>%n seasons</source>
        <translation>
            <numerusform>لا مواسم</numerusform>
            <numerusform>موسم واحد</numerusform>
            <numerusform>موسمان</numerusform>
            <numerusform>%n مواسم</numerusform>
            <numerusform>%n موسمًا</numerusform>
            <numerusform>%n موسم</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n episodes</source>
        <translation>
            <numerusform>لا حلقات</numerusform>
            <numerusform>حلقة واحدة</numerusform>
            <numerusform>حلقتان</numerusform>
            <numerusform>%n حلقات</numerusform>
            <numerusform>%n حلقة</numerusform>
            <numerusform>%n حلقة</numerusform>
        </translation>
    </message>
    <message>
        <source>E%1</source>
        <extracomment>An episode&apos;s number before its title, shortened: &quot;E5&quot;.</extracomment>
        <translation>الحلقة %1</translation>
    </message>
    <message>
        <source>Episode %1</source>
        <translation>الحلقة %1</translation>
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
        <translation>الموسم %1</translation>
    </message>
    <message>
        <source>S%1 · E%2</source>
        <extracomment>Season and episode numbers, shortened: &quot;S2 · E5&quot;.</extracomment>
        <translation>الموسم %1 · الحلقة %2</translation>
    </message>
    <message>
        <source>Episode %1</source>
        <translation>الحلقة %1</translation>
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
</context>
<context>
    <name>SeriesSheet</name>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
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
        <source>Server URL, username and password are required.</source>
        <translation>رابط الخادم واسم المستخدم وكلمة المرور مطلوبة.</translation>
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
        <translation>تعذّرت إضافة الملف: %1</translation>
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
        <source>Your keyring is locked or not available, so your saved sign-in cannot be opened. Unlock it and Solvane will continue.</source>
        <translation>حلقة المفاتيح مقفلة أو غير متاحة، لذا يتعذّر فتح تسجيل الدخول المحفوظ. افتح قفلها وسيتابع سولفان.</translation>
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
        <translation>آخر مزامنة: %1</translation>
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
        <translation>سيؤدي هذا إلى إزالة «%1» ومحتواه المخزّن مؤقتاً. تبقى المفضلة السحابية في حسابك.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>حذف</translation>
    </message>
</context>
</TS>
