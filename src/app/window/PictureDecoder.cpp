/*
 * Decodes pictures on worker threads and hands each over through a future. start() files a future
 * under the resource and queues the job, a worker fulfils its promise, and take() waits for the
 * result. Workers touch only the queue and the stop flag, under the mutex; pending_ is read
 * without it in take(), so start(), has() and take() belong on one thread.
 */
#include "app/window/PictureDecoder.h"

#include "app/window/Png.h"

namespace surati::window {

namespace {

// A PNG as the renderer uploads it best: 32-bit ARGB, so no conversion waits
// on the frame, and no larger than it is drawn.
PictureDecoder::Decoded decode(std::filesystem::path file, int w, int h) {
    SDL_Surface* loaded = file.empty() ? nullptr : loadPng(file);
    if (!loaded) return {};
    SDL_Surface* argb = loaded->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? loaded
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != loaded) SDL_FreeSurface(loaded);
    // Being smaller in one direction is enough to resample: an 800x600 picture wanted at 400x600
    // comes out 400x600. If the reduction fails, the full-size picture is still returned.
    if (!argb || w <= 0 || h <= 0 || (w >= argb->w && h >= argb->h)) return {argb, false};
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!small || SDL_SoftStretchLinear(argb, nullptr, small, nullptr) != 0) {
        if (small) SDL_FreeSurface(small);
        return {argb, false};
    }
    SDL_FreeSurface(argb);
    return {small, true};
}

}  // namespace

PictureDecoder::PictureDecoder(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joined once the queue is done
    for (auto& [resource, decoding] : pending_)
        if (SDL_Surface* s = decoding.get().surface) SDL_FreeSurface(s);
}

void PictureDecoder::work() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // A worker leaves only when the queue is empty, even while stopping, so waiting jobs still
        // get their promise set and the destructor can collect their surfaces.
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job.done.set_value(decode(job.file, job.w, job.h));
    }
}

void PictureDecoder::start(const platform::Pictures& pictures, const std::vector<Wanted>& wanted) {
    {
        std::lock_guard lock(mutex_);
        for (const Wanted& p : wanted) {
            // A resource already pending keeps the size it was first asked for.
            if (pending_.count(p.resource)) continue;
            Job job{pictures.file(p.resource), p.w, p.h, {}};
            pending_.emplace(p.resource, job.done.get_future());
            jobs_.push_back(std::move(job));
        }
    }
    wake_.notify_all();
}

PictureDecoder::Decoded PictureDecoder::take(const std::string& resource) {
    auto it = pending_.find(resource);
    if (it == pending_.end()) return {};
    Decoded d = it->second.get();
    pending_.erase(it);
    return d;
}

}  // namespace surati::window
