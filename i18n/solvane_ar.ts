<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="en">
<context>
    <name>AppVersionInfo</name>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>الإصدار %1 (البنية %2)</translation>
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
        <translation>سُجّل دخول تلفازك إلى Solvane الآن.</translation>
    </message>
    <message>
        <source>%1 is now signed in to Solvane.</source>
        <translation>سُجّل دخول ⁨%1⁩ إلى Solvane الآن.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>تم</translation>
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
        <translation>هل تريد ربط Solvane بـ ⁨%1⁩؟</translation>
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
        <translation>تعذّر التحديث: ⁨%1⁩</translation>
    </message>
    <message>
        <source>Could not mark as read: %1</source>
        <translation>تعذّر تعليم الإشعار كمقروء: ⁨%1⁩</translation>
    </message>
    <message numerus="yes">
        <source>Could not mark %n notifications as read: %1</source>
        <translation>
            <numerusform>تعذّر تعليم الإشعارات كمقروءة: ⁨%1⁩</numerusform>
            <numerusform>تعذّر تعليم إشعار واحد كمقروء: ⁨%1⁩</numerusform>
            <numerusform>تعذّر تعليم إشعارين كمقروءين: ⁨%1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعارات كمقروءة: ⁨%1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعارًا كمقروء: ⁨%1⁩</numerusform>
            <numerusform>تعذّر تعليم %Ln إشعار كمقروء: ⁨%1⁩</numerusform>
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
        <source>No notifications</source>
        <translation>لا توجد إشعارات</translation>
    </message>
    <message>
        <source>You&apos;re all caught up.</source>
        <translation>لقد اطّلعت على كل شيء.</translation>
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
        <translation>افتح الكاميرا على هاتفك وامسح هذا الرمز لتسجيل الدخول إلى Solvane.</translation>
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
        <translation>أو أدخل هذا الرمز في ⁦%1⁩</translation>
    </message>
    <message>
        <source>Expires in %1</source>
        <translation>تنتهي صلاحيته خلال %1</translation>
    </message>
    <message>
        <source>Waiting for confirmation on your phone…</source>
        <translation>بانتظار التأكيد على هاتفك…</translation>
    </message>
</context>
<context>
    <name>UpdateGate</name>
    <message>
        <source>Solvane is temporarily under maintenance.</source>
        <translation>Solvane قيد الصيانة مؤقتًا.</translation>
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
        <translation>أنت تستخدم أحدث إصدار من Solvane.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>حسنًا</translation>
    </message>
</context>
</TS>
