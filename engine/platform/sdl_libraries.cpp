// SDL2, SDL_image and SDL_ttf are opened when the engine first calls into them, not linked.
// Linked, they and what they bring (the X11 and Wayland clients, PulseAudio with its sound-file
// codecs, image and font libraries: some sixty libraries) were loaded at the start of every
// process, about two thirds of a headless `golf sim` run, which never calls them. Each function
// the engine uses is defined here under its own name and forwards to the library's, looked up
// on its first call; the call sites keep calling SDL as they always did.
//
// A function the engine starts using is added to the list below (the link reports it as an
// undefined reference until then).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

struct Library {
  std::initializer_list<const char*> names;  // the runtime name first, then the development links
};

const Library kSdl{{"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"}};
const Library kImage{{"libSDL2_image-2.0.so.0", "libSDL2_image-2.0.so", "libSDL2_image.so"}};
const Library kTtf{{"libSDL2_ttf-2.0.so.0", "libSDL2_ttf-2.0.so", "libSDL2_ttf.so"}};

// Without the library the game cannot go on, as it could not start when the library was linked.
[[noreturn]] void Missing(const char* what, const char* why) {
  std::fprintf(stderr, "golf: %s is not available: %s\n", what, why ? why : "unknown error");
  std::abort();
}

void* Open(const Library& library) {
  for (const char* name : library.names)
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
  Missing(*library.names.begin(), dlerror());
}

// One handle per library for the process, opened on first use; the libraries stay loaded
// until it ends.
template <const Library& library>
void* Handle() {
  static void* const handle = Open(library);
  return handle;
}

template <class Function, const Library& library>
Function Find(const char* symbol) {
  void* address = dlsym(Handle<library>(), symbol);
  if (address == nullptr) Missing(symbol, dlerror());
  return reinterpret_cast<Function>(address);
}

}  // namespace

// Defines `name` with the library's signature; the address is found once, on the first call.
#define GOLF_FORWARD(library, result, name, parameters, arguments)      \
  extern "C" result name parameters {                                   \
    static const auto function = Find<decltype(&name), library>(#name); \
    return function arguments;                                          \
  }

// SDL2
GOLF_FORWARD(kSdl, SDL_RWops*, SDL_AllocRW, (void), ())
GOLF_FORWARD(kSdl, SDL_Surface*, SDL_ConvertSurfaceFormat,
             (SDL_Surface * src, Uint32 format, Uint32 flags), (src, format, flags))
GOLF_FORWARD(kSdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
             (Uint32 flags, int w, int h, int depth, Uint32 format), (flags, w, h, depth, format))
GOLF_FORWARD(kSdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
             (void* pixels, int w, int h, int depth, int pitch, Uint32 format),
             (pixels, w, h, depth, pitch, format))
GOLF_FORWARD(kSdl, SDL_Renderer*, SDL_CreateRenderer,
             (SDL_Window * window, int index, Uint32 flags), (window, index, flags))
GOLF_FORWARD(kSdl, SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface))
GOLF_FORWARD(kSdl, SDL_Texture*, SDL_CreateTexture,
             (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
             (renderer, format, access, w, h))
GOLF_FORWARD(kSdl, SDL_Texture*, SDL_CreateTextureFromSurface,
             (SDL_Renderer * renderer, SDL_Surface* surface), (renderer, surface))
GOLF_FORWARD(kSdl, SDL_Window*, SDL_CreateWindow,
             (const char* title, int x, int y, int w, int h, Uint32 flags),
             (title, x, y, w, h, flags))
GOLF_FORWARD(kSdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
GOLF_FORWARD(kSdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
GOLF_FORWARD(kSdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
GOLF_FORWARD(kSdl, void, SDL_FreeRW, (SDL_RWops * area), (area))
GOLF_FORWARD(kSdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
GOLF_FORWARD(kSdl, char*, SDL_GetClipboardText, (void), ())
GOLF_FORWARD(kSdl, const char*, SDL_GetError, (void), ())
GOLF_FORWARD(kSdl, SDL_Texture*, SDL_GetRenderTarget, (SDL_Renderer * renderer), (renderer))
GOLF_FORWARD(kSdl, int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info),
             (renderer, info))
GOLF_FORWARD(kSdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h),
             (renderer, w, h))
GOLF_FORWARD(kSdl, Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
GOLF_FORWARD(kSdl, SDL_bool, SDL_HasClipboardText, (void), ())
GOLF_FORWARD(kSdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
GOLF_FORWARD(kSdl, int, SDL_LockSurface, (SDL_Surface * surface), (surface))
GOLF_FORWARD(kSdl, int, SDL_PollEvent, (SDL_Event * event), (event))
GOLF_FORWARD(kSdl, int, SDL_PushEvent, (SDL_Event * event), (event))
GOLF_FORWARD(kSdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
GOLF_FORWARD(kSdl, SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size))
GOLF_FORWARD(kSdl, SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))
GOLF_FORWARD(kSdl, int, SDL_RWclose, (SDL_RWops * context), (context))
GOLF_FORWARD(kSdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
GOLF_FORWARD(kSdl, int, SDL_RenderCopyExF,
             (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* source,
              const SDL_FRect* target, const double angle, const SDL_FPoint* centre,
              const SDL_RendererFlip flip),
             (renderer, texture, source, target, angle, centre, flip))
GOLF_FORWARD(kSdl, int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect),
             (renderer, rect))
GOLF_FORWARD(kSdl, int, SDL_RenderGeometry,
             (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
              int vertexCount, const int* indices, int indexCount),
             (renderer, texture, vertices, vertexCount, indices, indexCount))
GOLF_FORWARD(kSdl, void, SDL_RenderGetClipRect, (SDL_Renderer * renderer, SDL_Rect* rect),
             (renderer, rect))
GOLF_FORWARD(kSdl, void, SDL_RenderGetScale, (SDL_Renderer * renderer, float* x, float* y),
             (renderer, x, y))
GOLF_FORWARD(kSdl, void, SDL_RenderGetViewport, (SDL_Renderer * renderer, SDL_Rect* rect),
             (renderer, rect))
GOLF_FORWARD(kSdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
GOLF_FORWARD(kSdl, int, SDL_RenderReadPixels,
             (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
              int pitch),
             (renderer, rect, format, pixels, pitch))
GOLF_FORWARD(kSdl, int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect),
             (renderer, rect))
GOLF_FORWARD(kSdl, int, SDL_RenderSetLogicalSize, (SDL_Renderer * renderer, int w, int h),
             (renderer, w, h))
GOLF_FORWARD(kSdl, int, SDL_RenderSetScale, (SDL_Renderer * renderer, float x, float y),
             (renderer, x, y))
GOLF_FORWARD(kSdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
GOLF_FORWARD(kSdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode mode),
             (renderer, mode))
GOLF_FORWARD(kSdl, int, SDL_SetRenderDrawColor,
             (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
GOLF_FORWARD(kSdl, int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture),
             (renderer, texture))
GOLF_FORWARD(kSdl, int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha),
             (texture, alpha))
GOLF_FORWARD(kSdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode mode),
             (texture, mode))
GOLF_FORWARD(kSdl, int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b),
             (texture, r, g, b))
GOLF_FORWARD(kSdl, int, SDL_SoftStretchLinear,
             (SDL_Surface * source, const SDL_Rect* sourceRect, SDL_Surface* target,
              const SDL_Rect* targetRect),
             (source, sourceRect, target, targetRect))
GOLF_FORWARD(kSdl, void, SDL_StartTextInput, (void), ())
GOLF_FORWARD(kSdl, void, SDL_StopTextInput, (void), ())
GOLF_FORWARD(kSdl, void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))
GOLF_FORWARD(kSdl, Uint32, SDL_WasInit, (Uint32 flags), (flags))
GOLF_FORWARD(kSdl, void, SDL_free, (void* memory), (memory))

// A variadic function cannot pass its arguments on: the message is formatted here.
extern "C" int SDL_SetError(const char* format, ...) {
  static const auto function = Find<decltype(&SDL_SetError), kSdl>("SDL_SetError");
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  return function("%s", message);
}

// SDL_image
GOLF_FORWARD(kImage, int, IMG_Init, (int flags), (flags))
GOLF_FORWARD(kImage, SDL_Surface*, IMG_Load, (const char* file), (file))
GOLF_FORWARD(kImage, SDL_Surface*, IMG_LoadPNG_RW, (SDL_RWops * source), (source))
GOLF_FORWARD(kImage, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file))
GOLF_FORWARD(kImage, int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops* target, int close),
             (surface, target, close))

// SDL_ttf
GOLF_FORWARD(kTtf, void, TTF_CloseFont, (TTF_Font * font), (font))
GOLF_FORWARD(kTtf, int, TTF_FontHeight, (const TTF_Font* font), (font))
GOLF_FORWARD(kTtf, int, TTF_FontLineSkip, (const TTF_Font* font), (font))
GOLF_FORWARD(kTtf, int, TTF_Init, (void), ())
GOLF_FORWARD(kTtf, TTF_Font*, TTF_OpenFont, (const char* file, int size), (file, size))
GOLF_FORWARD(kTtf, void, TTF_Quit, (void), ())
GOLF_FORWARD(kTtf, SDL_Surface*, TTF_RenderUTF8_Blended,
             (TTF_Font * font, const char* text, SDL_Color colour), (font, text, colour))
GOLF_FORWARD(kTtf, void, TTF_SetFontHinting, (TTF_Font * font, int hinting), (font, hinting))
GOLF_FORWARD(kTtf, void, TTF_SetFontOutline, (TTF_Font * font, int outline), (font, outline))
GOLF_FORWARD(kTtf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h),
             (font, text, w, h))
