// tabuh-lessons: renders one instrument's video lesson. The frames are
// drawn offscreen and piped raw into ffmpeg together with the lesson's
// mixed sound track; the WebVTT captions and chapters are written beside
// the video.
//
//   tabuh-lessons NAME ASSET_DIR WORK_DIR FFMPEG [PICTURE]
//
// reads ASSET_DIR/pictures, ASSET_DIR/sounds and ASSET_DIR/fonts, writes
// ASSET_DIR/videos/NAME.mp4, NAME.vtt, NAME.chapters.vtt and NAME.notes (the
// pattern passes a learner playing along is judged on; WORK_DIR
// holds the sound track). PICTURE, if given, is the PNG drawn instead of
// the instrument's own picture (one without the mallet that the lesson's
// hand holds).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "lesson_audio.h"
#include "lesson_notes.h"
#include "lesson_painter.h"
#include "lesson_plan.h"

namespace {

std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void render(const Lesson& lesson, const std::string& assetDir, const std::string& workDir, const std::string& ffmpeg,
    const std::string& picture)
{
    namespace fs = std::filesystem;
    const LessonPlan plan(lesson);
    const fs::path videos = fs::path(assetDir) / "videos";
    fs::create_directories(videos);
    fs::create_directories(workDir);

    std::ofstream(videos / (lesson.name + ".vtt"), std::ios::binary) << plan.webVtt();
    std::ofstream(videos / (lesson.name + ".chapters.vtt"), std::ios::binary) << plan.chaptersVtt();
    std::ofstream(videos / (lesson.name + ".notes"), std::ios::binary) << LessonNotes::text(plan);
    const std::string wav = (fs::path(workDir) / (lesson.name + ".wav")).string();
    WavFile::writeFile(wav, LessonAudio::mix(plan, assetDir + "/sounds"));

    LessonPainter painter(plan, assetDir, picture);
    const std::string mp4 = (videos / (lesson.name + ".mp4")).string();
    const std::string part = mp4 + ".part.mp4";
    const std::string size = std::to_string(LessonPainter::kWidth) + "x" + std::to_string(LessonPainter::kHeight);
    const std::string cmd = quoted(ffmpeg) + " -v error -y -f rawvideo -pix_fmt bgra -s " + size + " -r " +
                            std::to_string(LessonPainter::kFps) + " -i - -i " + quoted(wav) +
                            " -c:v libx264 -preset veryfast -tune animation -g 30 -threads 2 -pix_fmt yuv420p"
                            " -c:a aac -b:a 96k -shortest -movflags +faststart " +
                            quoted(part);
    FILE* pipe = popen(cmd.c_str(), "w");
    if (!pipe)
        throw std::runtime_error("cannot start " + ffmpeg);
    const long frames = long(plan.durationS() * LessonPainter::kFps + 0.5);
    const std::size_t bytes = std::size_t(LessonPainter::kWidth) * LessonPainter::kHeight * 4;
    bool ok = true;
    for (long n = 0; n < frames && ok; ++n)
        ok = std::fwrite(painter.paint(double(n) / LessonPainter::kFps), 1, bytes, pipe) == bytes;
    const int status = pclose(pipe);
    if (!ok || status != 0)
        throw std::runtime_error("ffmpeg failed to encode " + mp4);
    fs::rename(part, mp4);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: tabuh-lessons NAME ASSET_DIR WORK_DIR FFMPEG [PICTURE]\n");
        return 2;
    }
    const Lesson* lesson = lessonNamed(argv[1]);
    if (!lesson) {
        std::fprintf(stderr, "tabuh-lessons: no lesson named %s\n", argv[1]);
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    int rc = 0;
    try {
        render(*lesson, argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tabuh-lessons: %s: %s\n", argv[1], e.what());
        rc = 1;
    }
    TTF_Quit();
    return rc;
}
