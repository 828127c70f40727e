<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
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
</TS>
