#pragma once

#include <cstring>
#include <memory>

/**
    Runs an in-place neighbourhood filter over an image split into two bands: a top band of
    c + overlap rows on a worker thread and a bottom band from row c - overlap on the
    calling thread (c = height / 2). The overlap gives both bands complete neighbourhoods
    at the seam, so the result is the same bytes as one pass over the whole image.

    makeWorker (Image* band) returns the worker (a juce::Thread) that filters the top band;
    filter (Image&) filters a band here. The worker is always joined before the bands go.
    An image shorter than twice the overlap, or bands that cannot be allocated, are
    filtered on the calling thread in one piece.
*/
template <typename Image, typename MakeWorker, typename Filter>
void filterInTwoBands (Image& image, int overlap, MakeWorker&& makeWorker, Filter&& filter)
{
    if (image.isNull())
        return;

    const int h = image.height, c = h / 2;

    if (overlap < 0 || c < overlap || c == 0)
    {
        filter (image);
        return;
    }

    Image top (image.width, c + overlap), bottom (image.width, h - c + overlap);

    if (top.isNull() || bottom.isNull())
    {
        filter (image);
        return;
    }

    const size_t rowBytes = (size_t) image.width * sizeof (*image.getLinePointer (0));
    std::memcpy (top.getLinePointer (0), image.getLinePointer (0), rowBytes * (size_t) (c + overlap));
    std::memcpy (bottom.getLinePointer (0), image.getLinePointer (c - overlap), rowBytes * (size_t) (h - c + overlap));

    auto worker = makeWorker (&top);

    if (! worker->startThread())
        worker->run();

    filter (bottom);
    worker->waitForThreadToExit (-1);
    worker.reset();

    std::memcpy (image.getLinePointer (0), top.getLinePointer (0), rowBytes * (size_t) c);
    std::memcpy (image.getLinePointer (c), bottom.getLinePointer (overlap), rowBytes * (size_t) (h - c));
}
