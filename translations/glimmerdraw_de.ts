<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
    <context>
        <name>Glimmerdraw</name>
        <message>
            <source>Pasting…</source>
            <translation>Einfügen…</translation>
        </message>
        <message>
            <source>PNG Image (*.png);;All Files (*)</source>
            <translation>PNG-Bild (*.png);;Alle Dateien (*)</translation>
        </message>
        <message>
            <source> and %1 more</source>
            <translation> und %1 weitere</translation>
        </message>
        <message>
            <source> and </source>
            <translation> und </translation>
        </message>
        <message numerus="yes">
            <source>%n files</source>
            <translation>
                <numerusform>%n Datei</numerusform>
                <numerusform>%n Dateien</numerusform>
            </translation>
        </message>
        <message>
            <source>“%1” holds an earlier export of “%2”.</source>
            <translation>„%1“ enthält einen früheren Export von „%2“.</translation>
        </message>
        <message>
            <source>“%1” holds files that this export writes.</source>
            <translation>„%1“ enthält Dateien, die dieser Export schreibt.</translation>
        </message>
        <message>
            <source>Replaced: %1.</source>
            <translation>Ersetzt: %1.</translation>
        </message>
        <message>
            <source>Removed, as this export no longer makes them: %1.</source>
            <translation>Entfernt, da dieser Export sie nicht mehr erzeugt: %1.</translation>
        </message>
        <message>
            <source>No other file in the folder is touched.</source>
            <translation>Keine andere Datei im Ordner wird verändert.</translation>
        </message>
        <message numerus="yes">
            <source>%n files.</source>
            <translation>
                <numerusform>%n Datei.</numerusform>
                <numerusform>%n Dateien.</numerusform>
            </translation>
        </message>
        <message>
            <source>From frames: %1</source>
            <translation>Aus Bildern: %1</translation>
        </message>
        <message>
            <source>Rendered from the vector: %1</source>
            <translation>Aus der Vektorgrafik gerendert: %1</translation>
        </message>
        <message>
            <source>Made smaller from the %2 frame: %1</source>
            <translation>Aus dem Bild %2 verkleinert: %1</translation>
        </message>
        <message>
            <source>Enlarged from the %2 frame, less sharp than art drawn at that size: %1</source>
            <translation>Aus dem Bild %2 vergrößert, unschärfer als in dieser Größe Gezeichnetes: %1</translation>
        </message>
        <message>
            <source>Export</source>
            <translation>Exportieren</translation>
        </message>
        <message>
            <source>%1 written to %2</source>
            <translation>%1 nach %2 geschrieben</translation>
        </message>
        <message>
            <source> (%1 of the earlier export removed)</source>
            <translation> (%1 des früheren Exports entfernt)</translation>
        </message>
        <message>
            <source>Export Frame as PNG</source>
            <translation>Bild als PNG exportieren</translation>
        </message>
        <message>
            <source>The %1 × %1 frame was exported to %2.</source>
            <translation>Das Bild %1 × %1 wurde nach %2 exportiert.</translation>
        </message>
        <message>
            <source>Saved “%1”</source>
            <translation>„%1“ gespeichert</translation>
        </message>
        <message>
            <source>the %1 frame</source>
            <translation>das Bild %1</translation>
        </message>
        <message>
            <source>the %1 frames</source>
            <translation>die Bilder %1</translation>
        </message>
        <message>
            <source>an ICNS file holds only the sizes %1</source>
            <translation>eine ICNS-Datei enthält nur die Größen %1</translation>
        </message>
        <message>
            <source>an icon file holds sizes up to %1</source>
            <translation>eine Symboldatei enthält Größen bis %1</translation>
        </message>
        <message>
            <source>%1 without %2: %3.</source>
            <translation>%1 ohne %2: %3.</translation>
        </message>
        <message>
            <source>Open Icon</source>
            <translation>Symbol öffnen</translation>
        </message>
        <message>
            <source>Opened the %1 of %2</source>
            <translation>%1 aus %2 geöffnet</translation>
        </message>
        <message>
            <source>Save Icon</source>
            <translation>Symbol speichern</translation>
        </message>
        <message>
            <source>Unsaved Changes</source>
            <translation>Ungespeicherte Änderungen</translation>
        </message>
        <message>
            <source>Save changes to “%1” first?</source>
            <translation>Änderungen an „%1“ zuerst speichern?</translation>
        </message>
        <message>
            <source>Untitled</source>
            <translation>Unbenannt</translation>
        </message>
        <message>
            <source>Add Size</source>
            <translation>Größe hinzufügen</translation>
        </message>
        <message>
            <source>Frame size in pixels (1–1024):</source>
            <translation>Bildgröße in Pixeln (1–1024):</translation>
        </message>
        <message>
            <source>&amp;Help</source>
            <translation>&amp;Hilfe</translation>
        </message>
        <message>
            <source>Keyboard Shortcuts</source>
            <translation>Tastenkürzel</translation>
        </message>
        <message>
            <source>About Glimmerdraw</source>
            <translation>Über Glimmerdraw</translation>
        </message>
        <message>
            <source>README.md, in Glimmerdraw's source beside docs/</source>
            <translation>README.md, in den Quellen von Glimmerdraw neben docs/</translation>
        </message>
        <message>
            <source>&lt;h2&gt;Glimmerdraw %1&lt;/h2&gt;&lt;p&gt;An editor for multi-resolution icons and cursors (ICO, CUR and ICNS files), drawn pixel by pixel, with &lt;tt&gt;glimmerdraw-ico&lt;/tt&gt;, its converter for build scripts.&lt;/p&gt;&lt;p&gt;Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later). Glimmerdraw comes with no warranty.&lt;/p&gt;&lt;p&gt;Documentation: %2. The keys: Help › Keyboard Shortcuts; the converter: &lt;tt&gt;glimmerdraw-ico --help&lt;/tt&gt;.&lt;/p&gt;</source>
            <translation>&lt;h2&gt;Glimmerdraw %1&lt;/h2&gt;&lt;p&gt;Ein Editor für Symbole und Mauszeiger in mehreren Auflösungen (ICO-, CUR- und ICNS-Dateien), Pixel für Pixel gezeichnet, mit &lt;tt&gt;glimmerdraw-ico&lt;/tt&gt;, seinem Konverter für Build-Skripte.&lt;/p&gt;&lt;p&gt;Lizenz: GNU General Public License, Version 3 oder später (GPL-3.0-or-later). Glimmerdraw wird ohne jede Gewährleistung geliefert.&lt;/p&gt;&lt;p&gt;Dokumentation: %2. Die Tasten: Hilfe › Tastenkürzel; der Konverter: &lt;tt&gt;glimmerdraw-ico --help&lt;/tt&gt;.&lt;/p&gt;</translation>
        </message>
        <message>
            <source>&amp;File</source>
            <translation>&amp;Datei</translation>
        </message>
        <message>
            <source>Export Frame as PNG...</source>
            <translation>Bild als PNG exportieren...</translation>
        </message>
        <message>
            <source>New Icon</source>
            <translation>Neues Symbol</translation>
        </message>
        <message>
            <source>Master Size (32–256):</source>
            <translation>Hauptgröße (32–256):</translation>
        </message>
        <message>
            <source>&amp;Edit</source>
            <translation>&amp;Bearbeiten</translation>
        </message>
        <message>
            <source>Open Recent</source>
            <translation>Zuletzt geöffnet</translation>
        </message>
        <message>
            <source>Storage</source>
            <translation>Speicherung</translation>
        </message>
        <message>
            <source>Active Frame</source>
            <translation>Aktives Bild</translation>
        </message>
        <message>
            <source>Presets</source>
            <translation>Vorgaben</translation>
        </message>
        <message>
            <source>Modern</source>
            <translation>Modern</translation>
        </message>
        <message>
            <source>Classic</source>
            <translation>Klassisch</translation>
        </message>
        <message>
            <source>Smallest</source>
            <translation>Kleinste</translation>
        </message>
        <message>
            <source>&amp;View</source>
            <translation>&amp;Ansicht</translation>
        </message>
        <message>
            <source>Background</source>
            <translation>Hintergrund</translation>
        </message>
        <message>
            <source>Checkerboard</source>
            <translation>Schachbrett</translation>
        </message>
        <message>
            <source>White</source>
            <translation>Weiß</translation>
        </message>
        <message>
            <source>Black</source>
            <translation>Schwarz</translation>
        </message>
        <message>
            <source>Custom Color...</source>
            <translation>Eigene Farbe...</translation>
        </message>
        <message>
            <source>Show Grid</source>
            <translation>Raster zeigen</translation>
        </message>
        <message>
            <source>An animation of %1 frames is saved as a Windows Animated Cursor (.ani): an icon or cursor file would keep only one of them.</source>
            <translation>Eine Animation aus %1 Einzelbildern wird als animierter Windows-Mauszeiger (.ani) gespeichert: eine Symbol- oder Mauszeigerdatei behielte nur eines davon.</translation>
        </message>
        <message>
            <source>Timeline</source>
            <translation>Zeitleiste</translation>
        </message>
        <message>
            <source>Onion Skin</source>
            <translation>Zwiebelschale</translation>
        </message>
        <message>
            <source>All Supported Files (*.glimmer *.ico *.cur *.ani *.icns *.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora *.exe *.dll *.icl *.cpl *.scr *.mun *.res);;Glimmerdraw Documents (*.glimmer);;Icons (*.ico *.cur *.icns);;Cursors (*.cur *.ani);;Images (*.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora);;Programs and Libraries (*.exe *.dll *.icl *.cpl *.scr *.mun *.res);;All Files (*)</source>
            <translation>Alle unterstützten Dateien (*.glimmer *.ico *.cur *.ani *.icns *.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora *.exe *.dll *.icl *.cpl *.scr *.mun *.res);;Glimmerdraw-Dokumente (*.glimmer);;Symbole (*.ico *.cur *.icns);;Mauszeiger (*.cur *.ani);;Bilder (*.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora);;Programme und Bibliotheken (*.exe *.dll *.icl *.cpl *.scr *.mun *.res);;Alle Dateien (*)</translation>
        </message>
        <message>
            <source>Glimmerdraw Document (*.glimmer);;Windows Icon (*.ico);;macOS Icon (*.icns);;Windows Cursor (*.cur);;Windows Animated Cursor (*.ani);;All Files (*)</source>
            <translation>Glimmerdraw-Dokument (*.glimmer);;Windows-Symbol (*.ico);;macOS-Symbol (*.icns);;Windows-Mauszeiger (*.cur);;Animierter Windows-Mauszeiger (*.ani);;Alle Dateien (*)</translation>
        </message>
        <message>
            <source>Appearance</source>
            <translation>Erscheinung</translation>
        </message>
        <message>
            <source>The active layer does not show in %1.</source>
            <translation>Die aktive Ebene ist in %1 nicht zu sehen.</translation>
        </message>
        <message>
            <source>Saved “%1”.</source>
            <translation>„%1“ gespeichert.</translation>
        </message>
        <message>
            <source>Export Frame as OpenRaster</source>
            <translation>Bild als OpenRaster exportieren</translation>
        </message>
        <message>
            <source>OpenRaster Image (*.ora);;All Files (*)</source>
            <translation>OpenRaster-Bild (*.ora);;Alle Dateien (*)</translation>
        </message>
        <message>
            <source>Exported “%1”.</source>
            <translation>„%1“ exportiert.</translation>
        </message>
        <message>
            <source>Export Frame as OpenRaster...</source>
            <translation>Bild als OpenRaster exportieren...</translation>
        </message>
        <message>
            <source>Saved “%1”. %2</source>
            <translation>„%1“ gespeichert. %2</translation>
        </message>
        <message>
            <source>The vector layer “%1” cannot be drawn: %2</source>
            <translation>Die Vektorebene „%1“ lässt sich nicht zeichnen: %2</translation>
        </message>
        <message>
            <source>The appearance shown: Default, Dark or Mono</source>
            <translation>Die gezeigte Erscheinung: Standard, Dunkel oder Mono</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ColorSidebar</name>
        <message>
            <source>Black</source>
            <translation>Schwarz</translation>
        </message>
        <message>
            <source>White</source>
            <translation>Weiß</translation>
        </message>
        <message>
            <source>Red</source>
            <translation>Rot</translation>
        </message>
        <message>
            <source>Green</source>
            <translation>Grün</translation>
        </message>
        <message>
            <source>Blue</source>
            <translation>Blau</translation>
        </message>
        <message>
            <source>Yellow</source>
            <translation>Gelb</translation>
        </message>
        <message>
            <source>Colors</source>
            <translation>Farben</translation>
        </message>
        <message>
            <source>Custom...</source>
            <translation>Eigene...</translation>
        </message>
        <message>
            <source>Choose any color, with its alpha</source>
            <translation>Eine beliebige Farbe mit Alpha wählen</translation>
        </message>
        <message>
            <source>Clear / Transparent</source>
            <translation>Leer / Transparent</translation>
        </message>
        <message>
            <source>Fully transparent (#00000000): the pencil then erases</source>
            <translation>Völlig transparent (#00000000): der Stift radiert dann</translation>
        </message>
        <message>
            <source>Opacity of the current color</source>
            <translation>Deckkraft der aktuellen Farbe</translation>
        </message>
        <message>
            <source>Opacity %1 % (alpha %2)</source>
            <translation>Deckkraft %1 % (α %2)</translation>
        </message>
        <message>
            <source>Current color</source>
            <translation>Aktuelle Farbe</translation>
        </message>
        <message>
            <source>Opacity</source>
            <translation>Deckkraft</translation>
        </message>
        <message>
            <source>Recent color %1</source>
            <translation>Zuletzt benutzte Farbe %1</translation>
        </message>
        <message>
            <source>Recent color, unused</source>
            <translation>Zuletzt benutzte Farbe, noch frei</translation>
        </message>
    </context>
    <context>
        <name>glimmer::CommandKeys</name>
        <message>
            <source>File</source>
            <translation>Datei</translation>
        </message>
        <message>
            <source>New</source>
            <translation>Neu</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Öffnen</translation>
        </message>
        <message>
            <source>drop a file on the window</source>
            <translation>eine Datei auf das Fenster ziehen</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Speichern</translation>
        </message>
        <message>
            <source>Save As</source>
            <translation>Speichern unter</translation>
        </message>
        <message>
            <source>Export...</source>
            <translation>Exportieren...</translation>
        </message>
        <message>
            <source>Quit</source>
            <translation>Beenden</translation>
        </message>
        <message>
            <source>Edit</source>
            <translation>Bearbeiten</translation>
        </message>
        <message>
            <source>Undo</source>
            <translation>Rückgängig</translation>
        </message>
        <message>
            <source>the right button on the canvas</source>
            <translation>die rechte Maustaste auf der Zeichenfläche</translation>
        </message>
        <message>
            <source>Redo</source>
            <translation>Wiederholen</translation>
        </message>
        <message>
            <source>Cut</source>
            <translation>Ausschneiden</translation>
        </message>
        <message>
            <source>Copy</source>
            <translation>Kopieren</translation>
        </message>
        <message>
            <source>Paste</source>
            <translation>Einfügen</translation>
        </message>
        <message>
            <source>Paste as New Frame</source>
            <translation>Als neues Bild einfügen</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Select All</source>
            <translation>Alles auswählen</translation>
        </message>
        <message>
            <source>Select None</source>
            <translation>Nichts auswählen</translation>
        </message>
        <message>
            <source>Selection</source>
            <translation>Auswahl</translation>
        </message>
        <message>
            <source>Drop the floating pixels</source>
            <translation>Die schwebenden Pixel absetzen</translation>
        </message>
        <message>
            <source>a click outside the selection</source>
            <translation>ein Klick außerhalb der Auswahl</translation>
        </message>
        <message>
            <source>Move left by a pixel</source>
            <translation>Um ein Pixel nach links</translation>
        </message>
        <message>
            <source>a drag inside it</source>
            <translation>Ziehen innerhalb der Auswahl</translation>
        </message>
        <message>
            <source>Move right by a pixel</source>
            <translation>Um ein Pixel nach rechts</translation>
        </message>
        <message>
            <source>Move up by a pixel</source>
            <translation>Um ein Pixel nach oben</translation>
        </message>
        <message>
            <source>Move down by a pixel</source>
            <translation>Um ein Pixel nach unten</translation>
        </message>
        <message>
            <source>Move left by 8 pixels</source>
            <translation>Um 8 Pixel nach links</translation>
        </message>
        <message>
            <source>Move right by 8 pixels</source>
            <translation>Um 8 Pixel nach rechts</translation>
        </message>
        <message>
            <source>Move up by 8 pixels</source>
            <translation>Um 8 Pixel nach oben</translation>
        </message>
        <message>
            <source>Move down by 8 pixels</source>
            <translation>Um 8 Pixel nach unten</translation>
        </message>
        <message>
            <source>View</source>
            <translation>Ansicht</translation>
        </message>
        <message>
            <source>Zoom In</source>
            <translation>Vergrößern</translation>
        </message>
        <message>
            <source>the wheel up over the canvas (around the pointer)</source>
            <translation>das Mausrad nach oben über der Zeichenfläche (um den Zeiger)</translation>
        </message>
        <message>
            <source>Zoom Out</source>
            <translation>Verkleinern</translation>
        </message>
        <message>
            <source>the wheel down over the canvas</source>
            <translation>das Mausrad nach unten über der Zeichenfläche</translation>
        </message>
        <message>
            <source>Fit</source>
            <translation>Einpassen</translation>
        </message>
        <message>
            <source>Actual Size</source>
            <translation>Originalgröße</translation>
        </message>
        <message>
            <source>Pan</source>
            <translation>Verschieben</translation>
        </message>
        <message>
            <source>a drag with the middle button; a sideways wheel turn</source>
            <translation>Ziehen mit der mittleren Maustaste; das Mausrad seitwärts</translation>
        </message>
        <message>
            <source>Frames</source>
            <translation>Bilder</translation>
        </message>
        <message>
            <source>The next larger frame</source>
            <translation>Das nächstgrößere Bild</translation>
        </message>
        <message>
            <source>The next smaller frame</source>
            <translation>Das nächstkleinere Bild</translation>
        </message>
        <message>
            <source>Tools</source>
            <translation>Werkzeuge</translation>
        </message>
        <message>
            <source>or %1</source>
            <translation>oder %1</translation>
        </message>
        <message>
            <source>Canvas</source>
            <translation>Zeichenfläche</translation>
        </message>
        <message>
            <source>Move the keyboard cursor</source>
            <translation>Den Tastatur-Cursor bewegen</translation>
        </message>
        <message>
            <source>the arrow keys while the canvas has the focus and nothing is selected; Shift: 8 pixels</source>
            <translation>die Pfeiltasten, während die Zeichenfläche den Fokus hat und nichts ausgewählt ist; Umschalt: 8 Pixel</translation>
        </message>
        <message>
            <source>Apply the tool at the keyboard cursor; held while it moves, one stroke</source>
            <translation>Das Werkzeug am Tastatur-Cursor anwenden; gehalten, während er sich bewegt, ein Strich</translation>
        </message>
    </context>
    <context>
        <name>glimmer::CommandLine</name>
        <message>
            <source>Usage: glimmerdraw [FILE]
       glimmerdraw --help | --version

Glimmerdraw is an editor for multi-resolution icons, worked pixel by pixel: a document
holds square frames of every size an icon needs, from 1 to 1024 pixels; ICO and CUR
files hold those up to 256. File &gt; Export... writes the icons of every platform at once.

  FILE       Open FILE once the window is up: an ICO or CUR file, an ICNS file, a PNG,
             BMP, JPEG or GIF picture, or an SVG or SVGZ logo (the format is decided by
             the content). Double quotes around it are removed; further arguments are
             ignored.
  --help     Print this help and exit (alone on the command line).
  --version  Print the version and exit (alone on the command line).

glimmerdraw-ico(1) converts and exports the same way without a window.
</source>
            <translation>Aufruf: glimmerdraw [DATEI]
        glimmerdraw --help | --version

Glimmerdraw ist ein Editor für Symbole in mehreren Auflösungen, Pixel für Pixel bearbeitet:
ein Dokument enthält quadratische Bilder in jeder Größe, die ein Symbol braucht, von 1 bis
1024 Pixeln; ICO- und CUR-Dateien enthalten die bis 256. Datei &gt; Exportieren... schreibt die
Symbole aller Plattformen auf einmal.

  DATEI      DATEI öffnen, sobald das Fenster da ist: eine ICO- oder CUR-Datei, eine
             ICNS-Datei, ein PNG-, BMP-, JPEG- oder GIF-Bild oder ein SVG- oder SVGZ-Logo
             (das Format bestimmt der Inhalt). Anführungszeichen darum werden entfernt;
             weitere Argumente werden übergangen.
  --help     Diese Hilfe ausgeben und beenden (allein auf der Befehlszeile).
  --version  Die Version ausgeben und beenden (allein auf der Befehlszeile).

glimmerdraw-ico(1) konvertiert und exportiert ebenso, ohne Fenster.
</translation>
        </message>
    </context>
    <context>
        <name>glimmer::CursorProblem</name>
        <message>
            <source>The cursor file is damaged: %1.</source>
            <translation>Die Mauszeigerdatei ist beschädigt: %1.</translation>
        </message>
        <message>
            <source>The file is not an X11 cursor file.</source>
            <translation>Die Datei ist keine X11-Mauszeigerdatei.</translation>
        </message>
        <message>
            <source>The cursor file lists %1 images; at most %2 can be read.</source>
            <translation>Die Mauszeigerdatei führt %1 Bilder auf; höchstens %2 lassen sich lesen.</translation>
        </message>
        <message>
            <source>its table of %1 images runs past the end of the file</source>
            <translation>ihre Tabelle von %1 Bildern reicht über das Ende der Datei hinaus</translation>
        </message>
        <message>
            <source>image %1 starts at byte %2, past the end of the file</source>
            <translation>Bild %1 beginnt bei Byte %2, hinter dem Ende der Datei</translation>
        </message>
        <message>
            <source>image %1 claims %2 × %3 pixels</source>
            <translation>Bild %1 gibt %2 × %3 Pixel an</translation>
        </message>
        <message>
            <source>image %1 (%2 × %3) runs past the end of the file</source>
            <translation>Bild %1 (%2 × %3) reicht über das Ende der Datei hinaus</translation>
        </message>
        <message>
            <source>The cursor file is too large to open: its images hold more than %1 pixels together.</source>
            <translation>Die Mauszeigerdatei ist zu groß zum Öffnen: ihre Bilder enthalten zusammen mehr als %1 Pixel.</translation>
        </message>
        <message>
            <source>The cursor file contains no images.</source>
            <translation>Die Mauszeigerdatei enthält keine Bilder.</translation>
        </message>
        <message>
            <source>libXcursor cannot read it</source>
            <translation>libXcursor kann sie nicht lesen</translation>
        </message>
        <message>
            <source>An X11 cursor file holds from 1 to %1 images.</source>
            <translation>Eine X11-Mauszeigerdatei enthält 1 bis %1 Bilder.</translation>
        </message>
        <message>
            <source>There is not enough memory for the cursor.</source>
            <translation>Es ist nicht genug Speicher für den Mauszeiger frei.</translation>
        </message>
        <message>
            <source>An image of %1 × %2 with its hotspot at %3,%4 cannot be an X11 cursor.</source>
            <translation>Ein Bild von %1 × %2 mit dem Hotspot bei %3,%4 kann kein X11-Mauszeiger sein.</translation>
        </message>
        <message>
            <source>libXcursor could not make the cursor file.</source>
            <translation>libXcursor konnte die Mauszeigerdatei nicht erzeugen.</translation>
        </message>
        <message>
            <source>The cursor file holds no image of 256 pixels or fewer.</source>
            <translation>Die Mauszeigerdatei enthält kein Bild von 256 Pixeln oder weniger.</translation>
        </message>
        <message>
            <source>The cursor file holds %1 frames; at most %2 can be read.</source>
            <translation>Die Mauszeigerdatei enthält %1 Einzelbilder; höchstens %2 lassen sich lesen.</translation>
        </message>
        <message>
            <source>The file is damaged: an image cannot be read.</source>
            <translation>Die Datei ist beschädigt: ein Bild lässt sich nicht lesen.</translation>
        </message>
        <message>
            <source>The file is a picture, not a cursor: it has no hotspot.</source>
            <translation>Die Datei ist ein Bild, kein Mauszeiger: sie hat keinen Hotspot.</translation>
        </message>
        <message>
            <source>The file is not a cursor (ANI, CUR or X11 cursor).</source>
            <translation>Die Datei ist kein Mauszeiger (ANI, CUR oder X11-Mauszeiger).</translation>
        </message>
        <message>
            <source>Frame %1 of %2: %3</source>
            <translation>Einzelbild %1 von %2: %3</translation>
        </message>
        <message>
            <source>Frame %1 of %2 holds no image.</source>
            <translation>Einzelbild %1 von %2 enthält kein Bild.</translation>
        </message>
        <message>
            <source>The cursor holds no image of 256 pixels or fewer.</source>
            <translation>Der Mauszeiger enthält kein Bild von 256 Pixeln oder weniger.</translation>
        </message>
        <message>
            <source>An X11 cursor holds at most %1 images: %2 sizes of %3 steps are too many.</source>
            <translation>Ein X11-Mauszeiger enthält höchstens %1 Bilder: %2 Größen zu %3 Schritten sind zu viele.</translation>
        </message>
        <message>
            <source>The X11 cursors would hold more than %1 pixels together: every step of an animation is an image of its own there.</source>
            <translation>Die X11-Mauszeiger enthielten zusammen mehr als %1 Pixel: jeder Schritt einer Animation ist dort ein eigenes Bild.</translation>
        </message>
        <message>
            <source>The frame holds no image a cursor can hold.</source>
            <translation>Das Einzelbild enthält kein Bild, das ein Mauszeiger enthalten kann.</translation>
        </message>
        <message>
            <source>The theme's name is empty.</source>
            <translation>Der Name des Themas ist leer.</translation>
        </message>
        <message>
            <source>The theme's name “%1” cannot name a folder.</source>
            <translation>Der Name „%1“ des Themas kann keinen Ordner benennen.</translation>
        </message>
        <message>
            <source>The theme's name must be a folder name on Linux and on Windows: none of &lt; &gt; : " / \ | ? * and no control characters.</source>
            <translation>Der Name des Themas muss unter Linux und unter Windows ein Ordnername sein: keines von &lt; &gt; : " / \ | ? * und keine Steuerzeichen.</translation>
        </message>
        <message>
            <source>“%1” is not a folder of cursors.</source>
            <translation>„%1“ ist kein Ordner mit Mauszeigern.</translation>
        </message>
        <message>
            <source>“%1” holds no cursor named by a role (default, pointer, text, wait, ...).</source>
            <translation>„%1“ enthält keinen Mauszeiger, der nach einer Rolle benannt ist (default, pointer, text, wait, ...).</translation>
        </message>
        <message>
            <source>The cursors of “%1” hold more than %2 bytes together.</source>
            <translation>Die Mauszeiger in „%1“ umfassen zusammen mehr als %2 Byte.</translation>
        </message>
        <message>
            <source>Cannot write “%1”: %2.</source>
            <translation>„%1“ lässt sich nicht schreiben: %2.</translation>
        </message>
        <message>
            <source>“%1”: %2</source>
            <translation>„%1“: %2</translation>
        </message>
    </context>
    <context>
        <name>glimmer::DecodeProblem</name>
        <message>
            <source>Unknown error</source>
            <translation>Unbekannter Fehler</translation>
        </message>
        <message>
            <source>unreadable data</source>
            <translation>unlesbare Daten</translation>
        </message>
        <message>
            <source>There is not enough memory to open %1.</source>
            <translation>Es ist nicht genug Speicher frei, um %1 zu öffnen.</translation>
        </message>
        <message>
            <source>The file is not a %1 image.</source>
            <translation>Die Datei ist kein %1-Bild.</translation>
        </message>
        <message>
            <source>The file could not be read.</source>
            <translation>Die Datei konnte nicht gelesen werden.</translation>
        </message>
        <message>
            <source>The file is truncated: the %1 data ends before the picture is complete.</source>
            <translation>Die Datei ist abgeschnitten: die %1-Daten enden, bevor das Bild vollständig ist.</translation>
        </message>
        <message>
            <source>The file is damaged: the %1 data could not be decoded (%2).</source>
            <translation>Die Datei ist beschädigt: die %1-Daten ließen sich nicht dekodieren (%2).</translation>
        </message>
        <message>
            <source>The file is too large to open: it claims %1 × %2 pixels.</source>
            <translation>Die Datei ist zu groß zum Öffnen: sie gibt %1 × %2 Pixel an.</translation>
        </message>
        <message>
            <source>The file is truncated: %1 claims %2 × %3 pixels, more than its data holds.</source>
            <translation>Die Datei ist abgeschnitten: %1 gibt %2 × %3 Pixel an, mehr als ihre Daten enthalten.</translation>
        </message>
        <message>
            <source>The file is truncated: %1 ends past the end of the file.</source>
            <translation>Die Datei ist abgeschnitten: %1 endet hinter dem Ende der Datei.</translation>
        </message>
        <message>
            <source>The file uses a format that cannot be read: %1 %2.</source>
            <translation>Die Datei nutzt ein Format, das sich nicht lesen lässt: %1 %2.</translation>
        </message>
        <message>
            <source>The file uses a compression that cannot be read: %1 %2.</source>
            <translation>Die Datei nutzt eine Kompression, die sich nicht lesen lässt: %1 %2.</translation>
        </message>
        <message>
            <source>The file is damaged: %1 %2.</source>
            <translation>Die Datei ist beschädigt: %1 %2.</translation>
        </message>
        <message>
            <source>The file is too large to open: %1 claims %2 × %3 pixels.</source>
            <translation>Die Datei ist zu groß zum Öffnen: %1 gibt %2 × %3 Pixel an.</translation>
        </message>
        <message>
            <source>The file cannot be opened: its %1 data has more than %2 scans, more than any real picture.</source>
            <translation>Die Datei lässt sich nicht öffnen: ihre %1-Daten haben mehr als %2 Durchgänge, mehr als jedes echte Bild.</translation>
        </message>
        <message>
            <source>The file cannot be opened: its %1 data repeats scans far beyond what any real picture needs.</source>
            <translation>Die Datei lässt sich nicht öffnen: ihre %1-Daten wiederholen Durchgänge weit über das hinaus, was ein echtes Bild braucht.</translation>
        </message>
        <message>
            <source>The image is too large to open: it %1 %2 × %3 pixels.</source>
            <translation>Das Bild ist zu groß zum Öffnen: es %1 %2 × %3 Pixel.</translation>
        </message>
        <message>
            <source>the picture</source>
            <translation>das Bild</translation>
        </message>
    </context>
    <context>
        <name>glimmer::Dialogs</name>
        <message>
            <source>&amp;Save</source>
            <translation>&amp;Speichern</translation>
        </message>
        <message>
            <source>&amp;Discard</source>
            <translation>&amp;Verwerfen</translation>
        </message>
        <message>
            <source>&amp;Replace</source>
            <translation>&amp;Ersetzen</translation>
        </message>
    </context>
    <context>
        <name>glimmer::EditorCanvas</name>
        <message>
            <source>Canvas</source>
            <translation>Zeichenfläche</translation>
        </message>
        <message>
            <source>%1 × %1 frame, pixel %2, %3, %4</source>
            <translation>Bild %1 × %1, Pixel %2, %3, %4</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ExportDialog</name>
        <message>
            <source>Export</source>
            <translation>Exportieren</translation>
        </message>
        <message>
            <source>Targets:</source>
            <translation>Ziele:</translation>
        </message>
        <message>
            <source>Browse...</source>
            <translation>Durchsuchen...</translation>
        </message>
        <message>
            <source>Export to Folder</source>
            <translation>In Ordner exportieren</translation>
        </message>
        <message>
            <source>Folder:</source>
            <translation>Ordner:</translation>
        </message>
        <message>
            <source>Name:</source>
            <translation>Name:</translation>
        </message>
        <message>
            <source>Background</source>
            <translation>Hintergrund</translation>
        </message>
        <message>
            <source>Background:</source>
            <translation>Hintergrund:</translation>
        </message>
        <message>
            <source>Inset the art to Apple's grid (824 of 1024)</source>
            <translation>Motiv auf Apples Raster einrücken (824 von 1024)</translation>
        </message>
        <message>
            <source>Also write an .iconset folder</source>
            <translation>Auch einen .iconset-Ordner schreiben</translation>
        </message>
        <message>
            <source>macOS:</source>
            <translation>macOS:</translation>
        </message>
        <message>
            <source>Link icon.svg even when the 16 or 32 is drawn by hand</source>
            <translation>icon.svg auch verlinken, wenn 16 oder 32 von Hand gezeichnet ist</translation>
        </message>
        <message>
            <source>Browsers that read SVG icons then show icon.svg instead of the hand-drawn small sizes.</source>
            <translation>Browser, die SVG-Symbole lesen, zeigen dann icon.svg statt der von Hand gezeichneten kleinen Größen.</translation>
        </message>
        <message>
            <source>Choose at least one target.</source>
            <translation>Mindestens ein Ziel wählen.</translation>
        </message>
        <message>
            <source>Choose a folder.</source>
            <translation>Einen Ordner wählen.</translation>
        </message>
        <message>
            <source>Web:</source>
            <translation>Web:</translation>
        </message>
        <message>
            <source>Make the Windows notification-area icon of Mono</source>
            <translation>Das Symbol im Infobereich von Windows aus Mono machen</translation>
        </message>
        <message>
            <source>Otherwise of the art, in colour. The menu-bar templates are always Mono.</source>
            <translation>Sonst aus dem Motiv, in Farbe. Die Vorlagen der Menüleiste sind immer Mono.</translation>
        </message>
        <message>
            <source>Tray:</source>
            <translation>Infobereich:</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ExportTarget</name>
        <message>
            <source>Windows</source>
            <translation>Windows</translation>
        </message>
        <message>
            <source>Microsoft Store (MSIX)</source>
            <translation>Microsoft Store (MSIX)</translation>
        </message>
        <message>
            <source>Android</source>
            <translation>Android</translation>
        </message>
        <message>
            <source>iOS</source>
            <translation>iOS</translation>
        </message>
        <message>
            <source>macOS</source>
            <translation>macOS</translation>
        </message>
        <message>
            <source>Web</source>
            <translation>Web</translation>
        </message>
        <message>
            <source>Linux</source>
            <translation>Linux</translation>
        </message>
        <message>
            <source>Tray</source>
            <translation>Infobereich</translation>
        </message>
        <message>
            <source>PNG</source>
            <translation>PNG</translation>
        </message>
    </context>
    <context>
        <name>glimmer::FileIo</name>
        <message>
            <source>Cannot write “%1”: %2.</source>
            <translation>„%1“ lässt sich nicht schreiben: %2.</translation>
        </message>
        <message>
            <source>No file was named.</source>
            <translation>Es wurde keine Datei genannt.</translation>
        </message>
        <message>
            <source>Cannot open “%1”: %2.</source>
            <translation>„%1“ lässt sich nicht öffnen: %2.</translation>
        </message>
        <message>
            <source>“%1” is a folder, not a file.</source>
            <translation>„%1“ ist ein Ordner, keine Datei.</translation>
        </message>
        <message>
            <source>“%1” is not a regular file.</source>
            <translation>„%1“ ist keine gewöhnliche Datei.</translation>
        </message>
        <message>
            <source>The file is too large to open (%1 bytes).</source>
            <translation>Die Datei ist zu groß zum Öffnen (%1 Byte).</translation>
        </message>
        <message>
            <source>Cannot read “%1”: %2.</source>
            <translation>„%1“ lässt sich nicht lesen: %2.</translation>
        </message>
        <message>
            <source>The file is too large to open (more than %1 bytes).</source>
            <translation>Die Datei ist zu groß zum Öffnen (mehr als %1 Byte).</translation>
        </message>
        <message>
            <source>it is not a regular file</source>
            <translation>es ist keine gewöhnliche Datei</translation>
        </message>
    </context>
    <context>
        <name>glimmer::FindingsBar</name>
        <message>
            <source>Close</source>
            <translation>Schließen</translation>
        </message>
        <message numerus="yes">
            <source>%n errors</source>
            <translation>
                <numerusform>%n Fehler</numerusform>
                <numerusform>%n Fehler</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n warnings</source>
            <translation>
                <numerusform>%n Warnung</numerusform>
                <numerusform>%n Warnungen</numerusform>
            </translation>
        </message>
        <message>
            <source>“%1” has %2:</source>
            <translation>„%1“ hat %2:</translation>
        </message>
        <message>
            <source> and </source>
            <translation> und </translation>
        </message>
        <message>
            <source>Error: </source>
            <translation>Fehler: </translation>
        </message>
        <message>
            <source>Warning: </source>
            <translation>Warnung: </translation>
        </message>
    </context>
    <context>
        <name>glimmer::FrameManager</name>
        <message>
            <source>Frames</source>
            <translation>Bilder</translation>
        </message>
        <message>
            <source>Add Size...</source>
            <translation>Neue Größe...</translation>
        </message>
        <message>
            <source>Add a frame of another size, made from the largest frame</source>
            <translation>Ein Bild anderer Größe hinzufügen, aus dem größten Bild erzeugt</translation>
        </message>
        <message>
            <source>%1 × %1: click to edit this frame</source>
            <translation>%1 × %1: klicken, um dieses Bild zu bearbeiten</translation>
        </message>
        <message>
            <source>Lock</source>
            <translation>Sperren</translation>
        </message>
        <message>
            <source>Keep this frame as drawn when saving; unlocked frames are made from the largest</source>
            <translation>Dieses Bild beim Speichern so lassen, wie es gezeichnet ist; nicht gesperrte Bilder werden aus dem größten erzeugt</translation>
        </message>
        <message>
            <source>Remove the %1 x %1 frame</source>
            <translation>Das Bild %1 x %1 entfernen</translation>
        </message>
        <message>
            <source>%1: how %2 stores this frame, and its variants; right-click to change</source>
            <translation>%1: wie %2 dieses Bild und seine Varianten speichert; Rechtsklick zum Ändern</translation>
        </message>
        <message>
            <source>%1 × %1 frame</source>
            <translation>Bild %1 × %1</translation>
        </message>
        <message>
            <source>Lock the %1 × %1 frame</source>
            <translation>Das Bild %1 × %1 sperren</translation>
        </message>
        <message>
            <source>Stored as %1; locked</source>
            <translation>Gespeichert als %1; gesperrt</translation>
        </message>
        <message>
            <source>Stored as %1; not locked</source>
            <translation>Gespeichert als %1; nicht gesperrt</translation>
        </message>
    </context>
    <context>
        <name>glimmer::GroupChooser</name>
        <message>
            <source>Open Icon from %1</source>
            <translation>Symbol aus %1 öffnen</translation>
        </message>
        <message>
            <source>“%1” holds these icons and cursors. Choose one to open:</source>
            <translation>„%1“ enthält diese Symbole und Mauszeiger. Eines zum Öffnen wählen:</translation>
        </message>
        <message>
            <source>
(an ANI file: extract it with glimmerdraw-ico --extract)</source>
            <translation>
(eine ANI-Datei: mit glimmerdraw-ico --extract herauslösen)</translation>
        </message>
    </context>
    <context>
        <name>glimmer::IcnsCheck</name>
        <message>
            <source>the file is not an ICNS file</source>
            <translation>die Datei ist keine ICNS-Datei</translation>
        </message>
        <message>
            <source>the header states a length of %1 bytes, but the file holds %2</source>
            <translation>der Kopf gibt eine Länge von %1 Byte an, die Datei enthält aber %2</translation>
        </message>
        <message>
            <source>the element %1 appears more than once: readers keep one of them</source>
            <translation>das Element %1 kommt mehrfach vor: Leser behalten eines davon</translation>
        </message>
        <message>
            <source>the element %1 holds a PNG image: Finder's list view shows nothing for it (PNG belongs in the ic elements)</source>
            <translation>das Element %1 enthält ein PNG-Bild: die Listenansicht des Finders zeigt dafür nichts (PNG gehört in die ic-Elemente)</translation>
        </message>
        <message>
            <source>the element %1 has no mask %2: its %3x%3 image shows without transparency</source>
            <translation>das Element %1 hat keine Maske %2: sein Bild %3x%3 erscheint ohne Transparenz</translation>
        </message>
        <message>
            <source>the TOC does not list the elements that follow it: %1 bytes of entries for %2 elements</source>
            <translation>das Inhaltsverzeichnis (TOC) führt die folgenden Elemente nicht auf: %1 Byte Einträge für %2 Elemente</translation>
        </message>
        <message>
            <source>the TOC's entry %1 says %2 of %3 bytes, but the element there is %4 of %5 bytes</source>
            <translation>Eintrag %1 des Inhaltsverzeichnisses (TOC) nennt %2 mit %3 Byte, das Element dort ist aber %4 mit %5 Byte</translation>
        </message>
        <message>
            <source>the header states a length of %1 bytes, but the file holds %2: readers stop there and miss the elements in its last %3 bytes</source>
            <translation>der Kopf gibt eine Länge von %1 Byte an, die Datei enthält aber %2: Leser hören dort auf und übersehen die Elemente in ihren letzten %3 Byte</translation>
        </message>
        <message>
            <source>%1 bytes after the last element</source>
            <translation>%1 Byte nach dem letzten Element</translation>
        </message>
    </context>
    <context>
        <name>glimmer::IcoCheck</name>
        <message>
            <source>… and %1 more of the same kind</source>
            <translation>… und %1 weitere derselben Art</translation>
        </message>
        <message>
            <source>%1 lies outside the file: it takes bytes %2 to %3 of a file of %4 bytes</source>
            <translation>%1 liegt außerhalb der Datei: er belegt die Bytes %2 bis %3 einer Datei von %4 Byte</translation>
        </message>
        <message>
            <source>%1 overlaps the directory: it starts at byte %2, the directory ends at %3</source>
            <translation>%1 überlappt das Verzeichnis: er beginnt bei Byte %2, das Verzeichnis endet bei %3</translation>
        </message>
        <message>
            <source>%1 is %2x%3, a size Windows does not use (it uses 16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 128 and 256)</source>
            <translation>%1 ist %2x%3, eine Größe, die Windows nicht nutzt (es nutzt 16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 128 und 256)</translation>
        </message>
        <message>
            <source>%1 repeats image %2: both are %3x%4 at %5 bits per pixel</source>
            <translation>%1 wiederholt Eintrag %2: beide sind %3x%4 mit %5 Bit pro Pixel</translation>
        </message>
        <message>
            <source>no 16x16, 32x32 or 48x48 image: Windows reduces a larger one for its small icons</source>
            <translation>kein Bild 16x16, 32x32 oder 48x48: Windows verkleinert für seine kleinen Symbole ein größeres</translation>
        </message>
        <message>
            <source>%1 is %2x%3 but the directory says %4x%5: 256 is stored as 0, not 255</source>
            <translation>%1 ist %2x%3, das Verzeichnis sagt aber %4x%5: 256 wird als 0 gespeichert, nicht als 255</translation>
        </message>
        <message>
            <source>%1: the directory says %2x%3, the image's own header %4x%5</source>
            <translation>%1: das Verzeichnis sagt %2x%3, der eigene Kopf des Bildes %4x%5</translation>
        </message>
        <message>
            <source>%1: the directory says %2 bits per pixel, the image's own header %3</source>
            <translation>%1: das Verzeichnis sagt %2 Bit pro Pixel, der eigene Kopf des Bildes %3</translation>
        </message>
        <message>
            <source>%1 has its hotspot at %2,%3, outside its %4x%5 image</source>
            <translation>%1 hat seinen Hotspot bei %2,%3, außerhalb seines Bildes %4x%5</translation>
        </message>
        <message>
            <source>%1 is a 32-bit bitmap whose AND mask is all zero under its transparent pixels</source>
            <translation>%1 ist eine 32-Bit-Bitmap, deren AND-Maske unter ihren transparenten Pixeln ganz null ist</translation>
        </message>
        <message>
            <source>%1 is a 32-bit bitmap whose alpha is 0 everywhere and whose AND mask is empty: Windows then ignores the alpha channel and draws it through the mask, as an opaque square</source>
            <translation>%1 ist eine 32-Bit-Bitmap, deren Alpha überall 0 und deren AND-Maske leer ist: Windows übergeht dann den Alphakanal und zeichnet sie durch die Maske, als deckendes Quadrat</translation>
        </message>
        <message>
            <source>%1 overlaps image %2</source>
            <translation>%1 überlappt Eintrag %2</translation>
        </message>
        <message>
            <source>%1 bytes after the last image</source>
            <translation>%1 Byte nach dem letzten Bild</translation>
        </message>
        <message>
            <source>%1 is %2 × %3 pixels, more than an icon file holds (256 × 256).</source>
            <translation>%1 ist %2 × %3 Pixel groß, mehr als eine Symboldatei enthält (256 × 256).</translation>
        </message>
        <message>
            <source>%1 cannot be stored again.</source>
            <translation>%1 lässt sich nicht wieder speichern.</translation>
        </message>
        <message>
            <source>No image of the file can be read.</source>
            <translation>Kein Bild der Datei lässt sich lesen.</translation>
        </message>
        <message>
            <source>%1 is a PNG image without a header</source>
            <translation>%1 ist ein PNG-Bild ohne Kopf</translation>
        </message>
        <message>
            <source>%1 is a PNG image of %2 bits per pixel: Windows reads only 8-bit RGBA (32)</source>
            <translation>%1 ist ein PNG-Bild mit %2 Bit pro Pixel: Windows liest nur 8-Bit-RGBA (32)</translation>
        </message>
        <message>
            <source>%1 is a bitmap whose header states a width or height of 0: readers that go by the header find no picture in it</source>
            <translation>%1 ist eine Bitmap, deren Kopf eine Breite oder Höhe von 0 angibt: Leser, die sich nach dem Kopf richten, finden darin kein Bild</translation>
        </message>
        <message>
            <source>%1 is a bitmap whose height (%2) is not doubled for its mask: it should be %3</source>
            <translation>%1 ist eine Bitmap, deren Höhe (%2) für ihre Maske nicht verdoppelt ist: sie sollte %3 sein</translation>
        </message>
        <message>
            <source>%1 states %2 colours for its colour table, more than %3 bits per pixel hold (%4)</source>
            <translation>%1 gibt %2 Farben für seine Farbtabelle an, mehr als %3 Bit pro Pixel fassen (%4)</translation>
        </message>
        <message>
            <source>%1 is 256 at %2 bits per pixel: Windows reads a 256 image only as PNG or a 32-bit bitmap</source>
            <translation>%1 ist 256 mit %2 Bit pro Pixel: Windows liest ein Bild von 256 nur als PNG oder als 32-Bit-Bitmap</translation>
        </message>
        <message>
            <source>%1 ends inside its AND mask: the file stops %2 bytes short of it</source>
            <translation>%1 endet in seiner AND-Maske: der Datei fehlen %2 Byte bis zu ihrem Ende</translation>
        </message>
        <message>
            <source>The file is damaged: %1 starts at byte %2, past the end of the file (%3 bytes).</source>
            <translation>Die Datei ist beschädigt: %1 beginnt bei Byte %2, hinter dem Ende der Datei (%3 Byte).</translation>
        </message>
        <message>
            <source>image %1 of %2</source>
            <translation>Eintrag %1 von %2</translation>
        </message>
        <message>
            <source>The file is truncated: its directory lists %1 images but the file ends inside it.</source>
            <translation>Die Datei ist abgeschnitten: ihr Verzeichnis führt %1 Bilder auf, die Datei endet aber darin.</translation>
        </message>
        <message>
            <source>The file contains no images.</source>
            <translation>Die Datei enthält keine Bilder.</translation>
        </message>
        <message>
            <source>The file cannot be read: %1.</source>
            <translation>Die Datei lässt sich nicht lesen: %1.</translation>
        </message>
        <message>
            <source>There are no images to write.</source>
            <translation>Es gibt keine Bilder zum Schreiben.</translation>
        </message>
        <message>
            <source>An icon file holds at most 65535 images, not %1.</source>
            <translation>Eine Symboldatei enthält höchstens 65535 Bilder, nicht %1.</translation>
        </message>
        <message>
            <source>Image %1 has no data to write.</source>
            <translation>Bild %1 hat keine Daten zum Schreiben.</translation>
        </message>
        <message>
            <source>The icon file would take more than %1 MB: it is not written.</source>
            <translation>Die Symboldatei bräuchte mehr als %1 MB: sie wird nicht geschrieben.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::Layer</name>
        <message>
            <source>Layer 1</source>
            <translation>Ebene 1</translation>
        </message>
        <message>
            <source>Default</source>
            <translation>Standard</translation>
        </message>
        <message>
            <source>Dark</source>
            <translation>Dunkel</translation>
        </message>
        <message>
            <source>Mono</source>
            <translation>Mono</translation>
        </message>
        <message>
            <source>Plate</source>
            <translation>Platte</translation>
        </message>
        <message>
            <source>Art</source>
            <translation>Motiv</translation>
        </message>
        <message>
            <source>Raster</source>
            <translation>Raster</translation>
        </message>
        <message>
            <source>Colour</source>
            <translation>Farbe</translation>
        </message>
        <message>
            <source>Vector</source>
            <translation>Vektor</translation>
        </message>
        <message>
            <source>Layer %1</source>
            <translation>Ebene %1</translation>
        </message>
        <message>
            <source> copy</source>
            <translation> Kopie</translation>
        </message>
        <message>
            <source>There is no such layer.</source>
            <translation>Diese Ebene gibt es nicht.</translation>
        </message>
        <message>
            <source>The bottom layer has no layer below it to merge onto.</source>
            <translation>Die unterste Ebene hat keine Ebene darunter, mit der sie sich vereinen ließe.</translation>
        </message>
        <message>
            <source>The layer below has another role (plate or art); merging would change what targets take.</source>
            <translation>Die Ebene darunter hat eine andere Rolle (Platte oder Motiv); das Vereinen änderte, was die Ziele nehmen.</translation>
        </message>
        <message>
            <source>The layer below shows in other appearances; merging would change what they show.</source>
            <translation>Die Ebene darunter ist in anderen Erscheinungen zu sehen; das Vereinen änderte, was diese zeigen.</translation>
        </message>
        <message>
            <source>A colour layer with a colour of its own in some appearance cannot become pixels of one picture.</source>
            <translation>Eine Farbebene mit eigener Farbe in einer Erscheinung kann nicht zu Pixeln eines einzigen Bildes werden.</translation>
        </message>
        <message>
            <source>A vector layer has not been rendered at every size yet.</source>
            <translation>Eine Vektorebene ist noch nicht in jeder Größe gerendert.</translation>
        </message>
        <message>
            <source>One of the two layers is hidden; merging would lose its pixels or show them.</source>
            <translation>Eine der beiden Ebenen ist verborgen; das Vereinen verlöre ihre Pixel oder zeigte sie.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::LayersPanel</name>
        <message>
            <source>Layers</source>
            <translation>Ebenen</translation>
        </message>
        <message>
            <source>Show</source>
            <translation>Zeigen</translation>
        </message>
        <message>
            <source>Appearance</source>
            <translation>Erscheinung</translation>
        </message>
        <message>
            <source>The appearance the canvas, the strip and the thumbnails show</source>
            <translation>Die Erscheinung, die Zeichenfläche, Leiste und Vorschaubilder zeigen</translation>
        </message>
        <message>
            <source>Opacity</source>
            <translation>Deckkraft</translation>
        </message>
        <message>
            <source>Layer opacity</source>
            <translation>Deckkraft der Ebene</translation>
        </message>
        <message>
            <source>Add</source>
            <translation>Neu</translation>
        </message>
        <message>
            <source>Add a layer</source>
            <translation>Eine Ebene hinzufügen</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplizieren</translation>
        </message>
        <message>
            <source>Duplicate the layer</source>
            <translation>Die Ebene duplizieren</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Delete the layer</source>
            <translation>Die Ebene löschen</translation>
        </message>
        <message>
            <source>Up</source>
            <translation>Hoch</translation>
        </message>
        <message>
            <source>Move the layer up</source>
            <translation>Die Ebene nach oben schieben</translation>
        </message>
        <message>
            <source>Down</source>
            <translation>Runter</translation>
        </message>
        <message>
            <source>Move the layer down</source>
            <translation>Die Ebene nach unten schieben</translation>
        </message>
        <message>
            <source>Merge Down</source>
            <translation>Vereinen</translation>
        </message>
        <message>
            <source>Merge the layer down</source>
            <translation>Die Ebene mit der darunter vereinen</translation>
        </message>
        <message>
            <source>Flatten</source>
            <translation>Zusammenfügen</translation>
        </message>
        <message>
            <source>Flatten the layers</source>
            <translation>Die Ebenen zusammenfügen</translation>
        </message>
        <message>
            <source>Colour Layer...</source>
            <translation>Farbebene...</translation>
        </message>
        <message>
            <source>Add a layer of one colour under the others (a plate)</source>
            <translation>Eine einfarbige Ebene unter die anderen legen (eine Platte)</translation>
        </message>
        <message>
            <source>Plate</source>
            <translation>Platte</translation>
        </message>
        <message>
            <source>Mono</source>
            <translation>Mono</translation>
        </message>
        <message>
            <source>Mono threshold</source>
            <translation>Mono-Schwelle</translation>
        </message>
        <message>
            <source>The art's alpha from which a pixel is inside the Mono silhouette</source>
            <translation>Das Alpha des Motivs, ab dem ein Pixel in der Mono-Silhouette liegt</translation>
        </message>
        <message>
            <source>Fill from all layers</source>
            <translation>Aus allen Ebenen füllen</translation>
        </message>
        <message>
            <source>The fill takes its region from every layer, not the active one alone</source>
            <translation>Das Füllen nimmt seine Fläche aus allen Ebenen, nicht nur aus der aktiven</translation>
        </message>
        <message>
            <source>Shows in %1</source>
            <translation>Sichtbar in %1</translation>
        </message>
        <message>
            <source>Colour in %1...</source>
            <translation>Farbe in %1...</translation>
        </message>
        <message>
            <source>Colour in Every Appearance...</source>
            <translation>Farbe in jeder Erscheinung...</translation>
        </message>
    </context>
    <context>
        <name>glimmer::OpenFrames</name>
        <message>
            <source>Cannot open “%1”: %2</source>
            <translation>„%1“ lässt sich nicht öffnen: %2</translation>
        </message>
    </context>
    <context>
        <name>glimmer::OpenStatus</name>
        <message>
            <source>Cancel</source>
            <translation>Abbrechen</translation>
        </message>
        <message>
            <source>Opening %1…</source>
            <translation>%1 wird geöffnet…</translation>
        </message>
    </context>
    <context>
        <name>glimmer::PicturePreview</name>
        <message>
            <source>Too large for a preview</source>
            <translation>Zu groß für eine Vorschau</translation>
        </message>
        <message>
            <source>No preview</source>
            <translation>Keine Vorschau</translation>
        </message>
        <message>
            <source>SVG: no preview</source>
            <translation>SVG: keine Vorschau</translation>
        </message>
        <message numerus="yes">
            <source>%n images</source>
            <translation>
                <numerusform>%n Bild</numerusform>
                <numerusform>%n Bilder</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>glimmer::PreviewStrip</name>
        <message>
            <source>Every frame at its true size, 1× and 2×: click one to edit it</source>
            <translation>Jedes Bild in echter Größe, 1× und 2×: eines anklicken, um es zu bearbeiten</translation>
        </message>
        <message>
            <source>%1 × %1 at %2×: click to edit this frame</source>
            <translation>%1 × %1 in %2×: klicken, um dieses Bild zu bearbeiten</translation>
        </message>
        <message>
            <source>Preview strip</source>
            <translation>Vorschauleiste</translation>
        </message>
    </context>
    <context>
        <name>glimmer::Problem</name>
        <message>
            <source>The frame could not be encoded as PNG.</source>
            <translation>Das Bild ließ sich nicht als PNG kodieren.</translation>
        </message>
        <message>
            <source>The clipboard holds no picture.</source>
            <translation>Die Zwischenablage enthält kein Bild.</translation>
        </message>
        <message>
            <source>The picture on the clipboard is not pasted: %1</source>
            <translation>Das Bild in der Zwischenablage wird nicht eingefügt: %1</translation>
        </message>
        <message>
            <source>The icon has a %1 × %1 frame already.</source>
            <translation>Das Symbol hat schon ein Bild %1 × %1.</translation>
        </message>
        <message>
            <source>The icon has no %1 × %1 frame.</source>
            <translation>Das Symbol hat kein Bild %1 × %1.</translation>
        </message>
        <message>
            <source>The picture of a %1 × %1 frame must be %1 pixels square.</source>
            <translation>Die Grafik eines Bildes %1 × %1 muss %1 Pixel im Quadrat groß sein.</translation>
        </message>
        <message>
            <source>A frame is 1 to 1024 pixels wide, not %1.</source>
            <translation>Ein Bild ist 1 bis 1024 Pixel breit, nicht %1.</translation>
        </message>
        <message>
            <source>An icon keeps at least one frame.</source>
            <translation>Ein Symbol behält mindestens ein Bild.</translation>
        </message>
        <message>
            <source>“%1” is no longer there; it is taken off Open Recent.</source>
            <translation>„%1“ ist nicht mehr vorhanden; es wird aus „Zuletzt geöffnet“ entfernt.</translation>
        </message>
        <message>
            <source>Open Error</source>
            <translation>Fehler beim Öffnen</translation>
        </message>
        <message>
            <source>Save Error</source>
            <translation>Fehler beim Speichern</translation>
        </message>
        <message>
            <source>Export Error</source>
            <translation>Fehler beim Exportieren</translation>
        </message>
        <message>
            <source>An animation keeps at least one frame.</source>
            <translation>Eine Animation behält mindestens ein Einzelbild.</translation>
        </message>
        <message>
            <source>The animation has no frame %1.</source>
            <translation>Die Animation hat kein Einzelbild %1.</translation>
        </message>
        <message>
            <source>An animation holds at most %1 frames.</source>
            <translation>Eine Animation enthält höchstens %1 Einzelbilder.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::SelectTool</name>
        <message>
            <source>The icon has a %1 × %1 frame already: the picture is pasted onto it.</source>
            <translation>Das Symbol hat schon ein Bild %1 × %1: die Grafik wird darauf eingefügt.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::SizePrompt</name>
        <message>
            <source>Type a whole number from %1 to %2.</source>
            <translation>Eine ganze Zahl von %1 bis %2 eingeben.</translation>
        </message>
        <message>
            <source>%1 is less than %2, the least allowed.</source>
            <translation>%1 ist kleiner als %2, das Kleinste, das erlaubt ist.</translation>
        </message>
        <message>
            <source>%1 is more than %2, the most allowed.</source>
            <translation>%1 ist größer als %2, das Größte, das erlaubt ist.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::StatusFields</name>
        <message>
            <source>The pixel under the pointer and its color</source>
            <translation>Das Pixel unter dem Zeiger und seine Farbe</translation>
        </message>
        <message>
            <source>256 × 256 at 512×</source>
            <translation>256 × 256 in 512×</translation>
        </message>
        <message>
            <source>The frame being edited and the zoom</source>
            <translation>Das bearbeitete Bild und die Vergrößerung</translation>
        </message>
        <message>
            <source>Color #ffffffff</source>
            <translation>Farbe #ffffffff</translation>
        </message>
        <message>
            <source>The current color, alpha included</source>
            <translation>Die aktuelle Farbe, mit Alpha</translation>
        </message>
        <message>
            <source>The file, and whether it has unsaved changes</source>
            <translation>Die Datei, und ob sie ungespeicherte Änderungen hat</translation>
        </message>
        <message>
            <source>%1 × %2 at %3×</source>
            <translation>%1 × %2 in %3×</translation>
        </message>
        <message>
            <source>Color %1</source>
            <translation>Farbe %1</translation>
        </message>
        <message>
            <source>%1 (modified)</source>
            <translation>%1 (geändert)</translation>
        </message>
    </context>
    <context>
        <name>glimmer::StorageMenu</name>
        <message>
            <source>%1-bit</source>
            <translation>%1 Bit</translation>
        </message>
        <message>
            <source>Not in .ico files</source>
            <translation>Nicht in .ico-Dateien</translation>
        </message>
        <message>
            <source>Not in .icns files</source>
            <translation>Nicht in .icns-Dateien</translation>
        </message>
        <message>
            <source>an .icns file</source>
            <translation>eine .icns-Datei</translation>
        </message>
        <message>
            <source>an icon file</source>
            <translation>eine Symboldatei</translation>
        </message>
        <message>
            <source>In .icns files: %1</source>
            <translation>In .icns-Dateien: %1</translation>
        </message>
        <message>
            <source>In .ico and .cur files</source>
            <translation>In .ico- und .cur-Dateien</translation>
        </message>
        <message>
            <source>Store as PNG</source>
            <translation>Als PNG speichern</translation>
        </message>
        <message>
            <source>Store as BMP</source>
            <translation>Als BMP speichern</translation>
        </message>
        <message>
            <source>%1-bit Variant</source>
            <translation>Variante mit %1 Bit</translation>
        </message>
    </context>
    <context>
        <name>glimmer::TimelineStrip</name>
        <message numerus="yes">
            <source>%n jiffies</source>
            <translation>
                <numerusform>%n Jiffy</numerusform>
                <numerusform>%n Jiffies</numerusform>
            </translation>
        </message>
        <message>
            <source>Add</source>
            <translation>Neu</translation>
        </message>
        <message>
            <source>Add a blank frame after this one</source>
            <translation>Ein leeres Einzelbild nach diesem hinzufügen</translation>
        </message>
        <message>
            <source>Duplicate</source>
            <translation>Duplizieren</translation>
        </message>
        <message>
            <source>Duplicate this frame</source>
            <translation>Dieses Einzelbild duplizieren</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Löschen</translation>
        </message>
        <message>
            <source>Delete this frame</source>
            <translation>Dieses Einzelbild löschen</translation>
        </message>
        <message>
            <source>Move this frame earlier</source>
            <translation>Dieses Einzelbild nach vorn schieben</translation>
        </message>
        <message>
            <source>Move this frame later</source>
            <translation>Dieses Einzelbild nach hinten schieben</translation>
        </message>
        <message>
            <source>Duration of this frame</source>
            <translation>Dauer dieses Einzelbilds</translation>
        </message>
        <message>
            <source>For All</source>
            <translation>Für alle</translation>
        </message>
        <message>
            <source>Give every frame this duration</source>
            <translation>Jedem Einzelbild diese Dauer geben</translation>
        </message>
        <message>
            <source>Play</source>
            <translation>Abspielen</translation>
        </message>
        <message>
            <source>Play the animation</source>
            <translation>Die Animation abspielen</translation>
        </message>
        <message>
            <source>The animation at its true size</source>
            <translation>Die Animation in echter Größe</translation>
        </message>
        <message>
            <source>Frame %1: %2 ms (%3)</source>
            <translation>Einzelbild %1: %2 ms (%3)</translation>
        </message>
        <message>
            <source>Stop</source>
            <translation>Anhalten</translation>
        </message>
        <message>
            <source>Stop the animation</source>
            <translation>Die Animation anhalten</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ToolBar</name>
        <message>
            <source>Fill shapes</source>
            <translation>Formen füllen</translation>
        </message>
        <message>
            <source>Rectangles and ellipses filled (Ctrl while drawing: the other way)</source>
            <translation>Rechtecke und Ellipsen gefüllt (Strg beim Zeichnen: umgekehrt)</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ToolInfo</name>
        <message>
            <source>Pencil</source>
            <translation>Stift</translation>
        </message>
        <message>
            <source>Eraser</source>
            <translation>Radierer</translation>
        </message>
        <message>
            <source>Fill</source>
            <translation>Füllen</translation>
        </message>
        <message>
            <source>Dropper</source>
            <translation>Pipette</translation>
        </message>
        <message>
            <source>Line</source>
            <translation>Linie</translation>
        </message>
        <message>
            <source>Shift for horizontal, vertical or 45°</source>
            <translation>Umschalt für waagrecht, senkrecht oder 45°</translation>
        </message>
        <message>
            <source>Rectangle</source>
            <translation>Rechteck</translation>
        </message>
        <message>
            <source>Shift for a square, Ctrl to fill (to outline while Fill shapes is on)</source>
            <translation>Umschalt für ein Quadrat, Strg zum Füllen (zum Umranden, während „Formen füllen“ an ist)</translation>
        </message>
        <message>
            <source>Ellipse</source>
            <translation>Ellipse</translation>
        </message>
        <message>
            <source>Shift for a circle, Ctrl to fill (to outline while Fill shapes is on)</source>
            <translation>Umschalt für einen Kreis, Strg zum Füllen (zum Umranden, während „Formen füllen“ an ist)</translation>
        </message>
        <message>
            <source>Select</source>
            <translation>Auswählen</translation>
        </message>
        <message>
            <source>drag inside the selection or use the arrow keys (Shift: 8 pixels) to move it</source>
            <translation>innerhalb der Auswahl ziehen oder die Pfeiltasten (Umschalt: 8 Pixel) nehmen, um sie zu verschieben</translation>
        </message>
        <message>
            <source>Hotspot</source>
            <translation>Hotspot</translation>
        </message>
        <message>
            <source>click to put a cursor's hotspot there</source>
            <translation>klicken, um den Hotspot eines Mauszeigers dorthin zu setzen</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ToolsMenu</name>
        <message>
            <source>&amp;Tools</source>
            <translation>&amp;Werkzeuge</translation>
        </message>
    </context>
    <context>
        <name>glimmer::ani::Fault</name>
        <message>
            <source>The file is damaged: %1.</source>
            <translation>Die Datei ist beschädigt: %1.</translation>
        </message>
        <message>
            <source>The file is not an animated cursor.</source>
            <translation>Die Datei ist kein animierter Mauszeiger.</translation>
        </message>
        <message>
            <source>the chunk “%1” at byte %2 claims %3 bytes, past the end of %4 (byte %5)</source>
            <translation>der Abschnitt „%1“ bei Byte %2 gibt %3 Byte an, über das Ende von %4 (Byte %5) hinaus</translation>
        </message>
        <message>
            <source>it holds a second “%1” chunk, at byte %2</source>
            <translation>sie enthält einen zweiten Abschnitt „%1“, bei Byte %2</translation>
        </message>
        <message>
            <source>it has no animation header (“anih”)</source>
            <translation>sie hat keinen Animationskopf („anih“)</translation>
        </message>
        <message>
            <source>it has no list of frames (“LIST fram”)</source>
            <translation>sie hat keine Liste der Einzelbilder („LIST fram“)</translation>
        </message>
        <message>
            <source>its animation header holds %1 bytes, fewer than %2</source>
            <translation>ihr Animationskopf enthält %1 Byte, weniger als %2</translation>
        </message>
        <message>
            <source>The animated cursor stores its frames as raw bitmaps rather than as icons or cursors; such files cannot be read.</source>
            <translation>Der animierte Mauszeiger speichert seine Einzelbilder als rohe Bitmaps statt als Symbole oder Mauszeiger; solche Dateien lassen sich nicht lesen.</translation>
        </message>
        <message>
            <source>The animated cursor holds %1 frames; at most %2 can be read.</source>
            <translation>Der animierte Mauszeiger enthält %1 Einzelbilder; höchstens %2 lassen sich lesen.</translation>
        </message>
        <message>
            <source>The animated cursor holds %1 steps; at most %2 can be read.</source>
            <translation>Der animierte Mauszeiger enthält %1 Schritte; höchstens %2 lassen sich lesen.</translation>
        </message>
        <message>
            <source>its header states %1 frames but its list holds %2</source>
            <translation>ihr Kopf gibt %1 Einzelbilder an, ihre Liste enthält aber %2</translation>
        </message>
        <message>
            <source>The file contains no frames.</source>
            <translation>Die Datei enthält keine Einzelbilder.</translation>
        </message>
        <message>
            <source>its header states no steps</source>
            <translation>ihr Kopf gibt keine Schritte an</translation>
        </message>
        <message>
            <source>its “%1” chunk holds %2 entries for %3 steps</source>
            <translation>ihr Abschnitt „%1“ enthält %2 Einträge für %3 Schritte</translation>
        </message>
        <message>
            <source>step %1 shows frame %2, but there are %3 frames</source>
            <translation>Schritt %1 zeigt Einzelbild %2, es gibt aber %3 Einzelbilder</translation>
        </message>
        <message>
            <source>its list of frames holds a “%1” chunk, which is no frame</source>
            <translation>ihre Liste der Einzelbilder enthält einen Abschnitt „%1“, der kein Einzelbild ist</translation>
        </message>
        <message>
            <source>frame %1 of %2 is not an icon or cursor</source>
            <translation>Einzelbild %1 von %2 ist kein Symbol und kein Mauszeiger</translation>
        </message>
        <message>
            <source>Frame %1 of %2: %3</source>
            <translation>Einzelbild %1 von %2: %3</translation>
        </message>
        <message>
            <source>The file is too large to open: its frames hold more than %1 pixels together.</source>
            <translation>Die Datei ist zu groß zum Öffnen: ihre Einzelbilder enthalten zusammen mehr als %1 Pixel.</translation>
        </message>
        <message>
            <source>The file is damaged: an image cannot be read.</source>
            <translation>Die Datei ist beschädigt: ein Bild lässt sich nicht lesen.</translation>
        </message>
        <message>
            <source>An animated cursor needs at least one frame and one step.</source>
            <translation>Ein animierter Mauszeiger braucht mindestens ein Einzelbild und einen Schritt.</translation>
        </message>
        <message>
            <source>An animated cursor holds at most %1 frames and %2 steps.</source>
            <translation>Ein animierter Mauszeiger enthält höchstens %1 Einzelbilder und %2 Schritte.</translation>
        </message>
        <message>
            <source>Frame %1 of %2 is not an icon or cursor.</source>
            <translation>Einzelbild %1 von %2 ist kein Symbol und kein Mauszeiger.</translation>
        </message>
        <message>
            <source>Step %1 shows frame %2, but there are %3 frames.</source>
            <translation>Schritt %1 zeigt Einzelbild %2, es gibt aber %3 Einzelbilder.</translation>
        </message>
    </context>
    <context>
        <name>glimmer::recent_files</name>
        <message>
            <source>No Recent Files</source>
            <translation>Keine zuletzt geöffneten Dateien</translation>
        </message>
        <message>
            <source>Clear Menu</source>
            <translation>Menü leeren</translation>
        </message>
    </context>
</TS>
