#pragma once
// Work beside the user interface: the suite's one worker API. The programs and the core units run their
// long work through one of the patterns here and through nothing else (no QThread of their own, no
// QtConcurrent, no std::async); only base, below them, lets go of a replaced file on a short thread of its
// own (AtomicFile). Each pattern's header gives its calls; this one says which to take and the thread rules
// they share.
//
// The rules every pattern keeps:
//   - Widgets, models, live icon lists, the configuration and the format registry's settings belong to the
//     user-interface thread. Work gets copies (or what it made itself, or a registry of its own), draws into
//     QImage and TBitmap, and hands values back: never a pointer into something the owner keeps using.
//   - The UI thread never waits for work, except when the owner goes: a job or pool that is destroyed stops
//     its work and waits for it to end, so nothing of it outlives what it uses. An owner that must not wait
//     then (work stuck in a hung mount, a decoder that cannot be stopped) keeps the job until it has ended.
//   - Work checks its stop flag between items; what it reports back arrives on the owner's thread through
//     queued calls, in the order it was made, and is dropped when the job or pool has gone first.
//   - No exception crosses a thread: one that leaves a job's work is reported as its failure, one that
//     leaves a fan-out's task is thrown again on the thread that called it.
//
// 1. A single job: WorkerJob (WorkerJob.h). One piece of work on a thread of its own, owned by the object
//    that started it (created, started, stopped and destroyed on its thread). The work gets a JobControl:
//    its stop flag, progress(), and post() for a call of the owner's own (a result, rows found); finished()
//    comes last, after failed() when the work threw. Reading a document, a search, a send, an export, a
//    picture for Convertor, a page's saved copy split into its images, icons written as files.
//    An owner that starts a newer job before the older one ended, and no longer wants the older's result,
//    numbers its runs and lets a posted result through only while its number is the current one.
//
// 2. An ordered pool: OrderedWorkerPool<Result> (OrderedWorkerPool.h). A batch of small independent jobs
//    (an image each) on up to defaultWorkerCount() threads, each result handed to the owner's thread in the
//    batch's order, whatever order the jobs end in; stop() keeps what was delivered a prefix of the batch,
//    cancel() drops the rest. A QObject of the owner's thread. Netpick's image loader and icon maker.
//
// 3. A fan-out a reader joins: fanOut (FanOut.h). Inside one piece of work, on whatever thread runs it (a
//    job's, or a test's), the work's items spread over the calling thread and a few helpers started for the
//    call, all joined before fanOut returns; nothing is reported meanwhile. Each task touches only what the
//    reader made, its own slot of it; the task checks the reader's stop flag. The icons of a big library
//    (TQVIcl), the images and pages of an HTML gallery (GalleryWriter).
//
// 4. A paced take-over: PacedTakeOver (PacedTakeOver.h). What a worker leaves in a mailbox of its own,
//    brought to the owner's thread at a pace the user can read (the rows of a long scan).

#include "core/jobs/FanOut.h"
#include "core/jobs/OrderedWorkerPool.h"
#include "core/jobs/PacedTakeOver.h"
#include "core/jobs/WorkerJob.h"
