/*
 * Derives a schedule entry's next start from its first start, its repetition and the current time,
 * and builds the log line about it. NextScheduleStart computes the moment, and NextOfScheduleEntry
 * pairs it with an unformatted ScheduleEntryNote. ScheduleEntryLine formats that note through
 * IDateText, and EvaluateScheduleEntry chains both for a single entry. Repeating entries carry the
 * start's hour and minute onto the current date, dropping its seconds.
 */
#include "wakeup/schedule/NextStart.h"

#include <utility>

const CDateTime NEXT_START_NONE(2100, 1, 1, 0, 0, 0);

namespace {
// The date d days after today's date, at the start's hour and minute.
CDateTime DaysAfterToday(const CDateTime& now, int days, const CDateTime& start) {
    const CDateTime::Parts day = now.GetParts(), at = start.GetParts();
    const CDateTime today(day.year, day.month, day.day, at.hour, at.minute, 0);
    return today + CDateTimeSpan(days, 0, 0, 0);
}
} // namespace

bool NextScheduleStart(const CDateTime& start, const std::string& freq, const CDateTime& now,
                       CDateTime& next) {
    if (freq == "once") {
        next = start;
        return start > now;
    }
    if (freq == "weekly") {
        if (start > now) {
            next = start;
            return true;
        }
        // The weekday gap is taken modulo 7: a Monday start with now on a Wednesday gives -2, then
        // 5 days on, the next Monday.
        int d = start.GetDayOfWeek() - now.GetDayOfWeek();
        if (d < 0)
            d += 7;
        // On the same weekday, today's slot counts only while still ahead; at or past it, the next
        // one is a week away.
        if (d == 0 && !(DaysAfterToday(now, 0, start) > now))
            d = 7;
        next = DaysAfterToday(now, d, start);
        return true;
    }
    if (freq == "daily") {
        // A daily start equal to now is kept, where a weekly one must lie strictly after now.
        if (!(start < now)) {
            next = start;
            return true;
        }
        next = DaysAfterToday(now, 0, start);
        // A slot for today at or before now moves to tomorrow: start 08:00 with now 09:30 gives
        // tomorrow 08:00.
        if (!(next > now))
            next = DaysAfterToday(now, 1, start);
        return true;
    }
    return false;
}

ScheduleEntryNext NextOfScheduleEntry(const CDateTime& start, const std::string& freq,
                                      std::string channel, const CDateTime& now) {
    ScheduleEntryNext entry;
    entry.hasCandidate = NextScheduleStart(start, freq, now, entry.candidate);
    // A one-time entry is told whether it lies ahead or not; a repeating one
    // only with its next start.
    entry.noted = freq == "once" || entry.hasCandidate;
    // An unknown repetition leaves the note at its defaults and the channel unmoved.
    if (!entry.noted)
        return entry;
    entry.note.repeat = freq == "once"     ? ScheduleEntryNote::once
                        : freq == "weekly" ? ScheduleEntryNote::weekly
                                           : ScheduleEntryNote::daily;
    entry.note.start = start;
    entry.note.next = entry.candidate;
    entry.note.channel = std::move(channel);
    return entry;
}

std::string ScheduleEntryLine(const ScheduleEntryNote& note, const IDateText& dateText) {
    // A one-time line shows only the start, whether past or ahead; the note's next is not used.
    if (note.repeat == ScheduleEntryNote::once)
        return "One-time schedule found for channel " + note.channel +
               " Start: " + dateText.Format(note.start);
    return std::string(note.repeat == ScheduleEntryNote::weekly ? "Weekly" : "Daily") +
           " schedule found for channel " + note.channel +
           " Original:" + dateText.Format(note.start) +
           " Calculated Start: " + dateText.Format(note.next);
}

ScheduleEntryResult EvaluateScheduleEntry(const CDateTime& start, const std::string& freq,
                                          const std::string& channel, const CDateTime& now,
                                          const IDateText& dateText) {
    const ScheduleEntryNext entry = NextOfScheduleEntry(start, freq, channel, now);
    ScheduleEntryResult result;
    result.hasCandidate = entry.hasCandidate;
    result.candidate = entry.candidate;
    // Without a note, logLine stays empty.
    if (entry.noted)
        result.logLine = ScheduleEntryLine(entry.note, dateText);
    return result;
}
