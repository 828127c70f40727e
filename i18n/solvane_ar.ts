<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>ChannelTile</name>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %1</translation>
    </message>
    <message>
        <source>Favorite</source>
        <translation>المفضلة</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>تشغيل</translation>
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
</context>
<context>
    <name>LiveTvController</name>
    <message>
        <source>All Channels</source>
        <translation>كل القنوات</translation>
    </message>
    <message>
        <source>No channels match &quot;%1&quot;.</source>
        <translation>لا توجد قنوات تطابق «%1».</translation>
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
        <translation>تعذّر العثور على خادم البث (%1)</translation>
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
        <translation>تعذّر تحميل مشغّل الوسائط: %1</translation>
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
    <name>PlayerController</name>
    <message>
        <source>%1 · %2</source>
        <extracomment>The player&apos;s heading of a channel: its number in the list, then its name.</extracomment>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>Muted</source>
        <translation>الصوت مكتوم</translation>
    </message>
    <message>
        <source>Volume %1%</source>
        <translation>مستوى الصوت %1٪</translation>
    </message>
    <message>
        <source>Failed to start playback: no player available</source>
        <translation>تعذّر بدء التشغيل: لا يتوفر مشغّل</translation>
    </message>
    <message>
        <source>Failed to start playback: %1</source>
        <translation>تعذّر بدء التشغيل: %1</translation>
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
</context>
<context>
    <name>PlayerScreen</name>
    <message>
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message>
        <source>Next: %1</source>
        <translation>التالي: %1</translation>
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
        <source>Back 10 seconds</source>
        <translation>رجوع 10 ثوانٍ</translation>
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
        <source>Forward 30 seconds</source>
        <translation>تقديم 30 ثانية</translation>
    </message>
    <message>
        <source>Next channel</source>
        <translation>القناة التالية</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>مباشر</translation>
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
        <translation>فشلت إعادة الاتصال: %1</translation>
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
    <message>
        <source>auto</source>
        <extracomment>A track picker&apos;s choices: the player picks the track / no track at all.</extracomment>
        <translation>تلقائي</translation>
    </message>
    <message>
        <source>no</source>
        <translation>بدون</translation>
    </message>
</context>
</TS>
