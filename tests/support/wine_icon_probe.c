/* What Windows makes of an icon file: for each FILE SIZE pair, the icon that
 * LoadImageW(..., IMAGE_ICON, SIZE, SIZE, LR_LOADFROMFILE) gives, its size and the colour of
 * its middle pixel as DrawIconEx draws it over opaque black and over opaque white:
 *
 *   icon PATH SIZE WxH black R,G,B white R,G,B
 *
 * or "icon PATH SIZE load failed ERROR". Built with MinGW-w64, run under Wine. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

/* The middle pixel of `icon` drawn at SIZE over `background`. */
static COLORREF drawn_over(HICON icon, int size, COLORREF background) {
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, canvas);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, size, size};
    FillRect(dc, &all, brush);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, NULL, DI_NORMAL);
    const COLORREF middle = GetPixel(dc, size / 2, size / 2);
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(canvas);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return middle;
}

int wmain(int argc, wchar_t** argv) {
    for (int a = 1; a + 1 < argc; a += 2) {
        const int size = _wtoi(argv[a + 1]);
        HICON icon = (HICON)LoadImageW(NULL, argv[a], IMAGE_ICON, size, size, LR_LOADFROMFILE);
        if (!icon) {
            printf("icon %ls %d load failed %lu\n", argv[a], size, GetLastError());
            continue;
        }
        ICONINFO ii;
        BITMAP bm;
        if (!GetIconInfo(icon, &ii) || !GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm)) {
            printf("icon %ls %d unreadable\n", argv[a], size);
            continue;
        }
        const COLORREF black = drawn_over(icon, size, RGB(0, 0, 0)), white = drawn_over(icon, size, RGB(255, 255, 255));
        printf("icon %ls %d %ldx%ld black %d,%d,%d white %d,%d,%d\n", argv[a], size, bm.bmWidth, bm.bmHeight,
               GetRValue(black), GetGValue(black), GetBValue(black), GetRValue(white), GetGValue(white), GetBValue(white));
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }
    return 0;
}
