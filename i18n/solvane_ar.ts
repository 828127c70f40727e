<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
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
</context>
<context>
    <name>CatalogueView</name>
    <message>
        <source>Retry</source>
        <translation>إعادة المحاولة</translation>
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
    <name>PageHeader</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
</context>
<context>
    <name>PagedListModel</name>
    <message>
        <source>Unknown error</source>
        <translation>خطأ غير معروف</translation>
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
    <name>SearchField</name>
    <message>
        <source>Clear</source>
        <translation>مسح</translation>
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
    <name>main</name>
    <message>
        <source>This link cannot be opened in Solvane.</source>
        <translation>لا يمكن فتح هذا الرابط في Solvane.</translation>
    </message>
</context>
</TS>
