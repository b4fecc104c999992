<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CameraAccess</name>
    <message>
        <source>Nocterra may not use the camera. You can allow it in your system&apos;s privacy settings.</source>
        <translation>Nocterra darf die Kamera nicht verwenden. Sie können es in den Datenschutzeinstellungen Ihres Systems erlauben.</translation>
    </message>
    <message>
        <source>No camera found.</source>
        <translation>Keine Kamera gefunden.</translation>
    </message>
    <message>
        <source>Nocterra cannot reach the camera through the system&apos;s camera service.</source>
        <translation>Nocterra erreicht die Kamera nicht über den Kameradienst des Systems.</translation>
    </message>
</context>
<context>
    <name>CameraScreen</name>
    <message>
        <source>Torch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Self-timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No exposure time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour night vision</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green night vision</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep a snapshot now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep a snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your photos and videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take a photo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record a video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End the exposure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start a long exposure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record an exposure video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names below to change mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing the camera…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the demo scene</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CameraViewController</name>
    <message>
        <source>No camera found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meanwhile you can try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect a camera and it appears here. Or try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CropScreen</name>
    <message>
        <source>%1 × %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Abbrechen</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopServices</name>
    <message>
        <source>Cannot open the file: it is no longer there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the file: no application is set up for it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the file: it cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot show the file: it is no longer there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot show the file: no file manager is set up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot copy: the file is no longer there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot copy: the clipboard is not available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DialogPresenter</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Add your photos and videos to Pictures and Videos?</source>
        <translation>Fotos und Videos zu „Bilder“ und „Videos“ hinzufügen?</translation>
    </message>
    <message>
        <source>Nocterra keeps everything you take. It can also put a copy in the Nocterra folder of your Pictures and Videos, where your other apps find them.</source>
        <translation>Nocterra behält alles, was Sie aufnehmen. Es kann außerdem eine Kopie in den Ordner „Nocterra“ Ihrer Bilder und Videos legen, wo Ihre anderen Apps sie finden.</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Nicht erlauben</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>Delete this item?</source>
        <translation>Dieses Objekt löschen?</translation>
    </message>
    <message>
        <source>Its copy in your Pictures or Videos folder will be deleted too.</source>
        <translation>Seine Kopie in Ihrem Ordner „Bilder“ oder „Videos“ wird ebenfalls gelöscht.</translation>
    </message>
    <message>
        <source>Their copies in your Pictures and Videos folders will be deleted too.</source>
        <translation>Ihre Kopien in den Ordnern „Bilder“ und „Videos“ werden ebenfalls gelöscht.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n items?</source>
        <translation>
            <numerusform>%n Objekt löschen?</numerusform>
            <numerusform>%n Objekte löschen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EditScreen</name>
    <message>
        <source>Back without saving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop and turn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset this adjustment</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GalleryScreen</name>
    <message>
        <source>Nothing kept yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photos and videos you take appear here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back to the camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hold to select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected items</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpOverlay</name>
    <message>
        <source>Modes: swipe the names at the bottom, or tap one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Night-vision video. Tap the red button to record, again to stop.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PHOTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Night-vision photo, with a self-timer if you pick one (stopwatch).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SQUARE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The same photo, cropped square.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LONG EXP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Long exposure: tap the shutter to start gathering light, so that moving lights leave trails; tap again to keep the photo. With an exposure time picked, it ends by itself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXP VIDEO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Records the long exposure as it builds up, as a video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sliders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brightens the night-vision picture.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>THR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the long-exposure modes: how much light each moment adds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From grey to vivid colours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enlarges the night-vision picture up to 4×.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensitivity: NORMAL, HIGH or MAX.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torch on or off.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour night vision.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green night vision, for the darkest scenes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure time of a long exposure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Front or back camera.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your photos and videos (bottom left).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keys</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shutter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>← →</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous or next mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Torch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[  ]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn the device left or right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How to use Nocterra</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Nocterra</source>
        <translation>Nocterra</translation>
    </message>
</context>
<context>
    <name>PipeWireCameraSource</name>
    <message>
        <source>No camera was given.</source>
        <translation>Es wurde keine Kamera angegeben.</translation>
    </message>
    <message>
        <source>Nocterra may not use the camera. You can allow it in your system&apos;s privacy settings.</source>
        <translation>Nocterra darf die Kamera nicht verwenden. Sie können es in den Datenschutzeinstellungen Ihres Systems erlauben.</translation>
    </message>
    <message>
        <source>The camera service (PipeWire) cannot be reached.</source>
        <translation>Der Kameradienst (PipeWire) ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The camera %1 is not there, or access to it was not granted.</source>
        <translation>Die Kamera %1 ist nicht vorhanden, oder der Zugriff auf sie wurde nicht erlaubt.</translation>
    </message>
    <message>
        <source>The camera %1 is not there.</source>
        <translation>Die Kamera %1 ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>The camera %1 went away.</source>
        <translation>Die Kamera %1 ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>The camera %1 was closed by the system.</source>
        <translation>Die Kamera %1 wurde vom System geschlossen.</translation>
    </message>
    <message>
        <source>The camera %1 cannot be used (%2).</source>
        <translation>Die Kamera %1 kann nicht verwendet werden (%2).</translation>
    </message>
    <message>
        <source>The camera %1 sends pictures in a format this app cannot read.</source>
        <translation>Die Kamera %1 liefert Bilder in einem Format, das diese App nicht lesen kann.</translation>
    </message>
    <message>
        <source>The connection to the camera service (PipeWire) was lost.</source>
        <translation>Die Verbindung zum Kameradienst (PipeWire) ist abgebrochen.</translation>
    </message>
    <message>
        <source>The camera %1 stopped delivering pictures.</source>
        <translation>Die Kamera %1 liefert keine Bilder mehr.</translation>
    </message>
    <message>
        <source>The camera %1 gives no pictures.</source>
        <translation>Die Kamera %1 liefert keine Bilder.</translation>
    </message>
    <message>
        <source>The camera %1 sends pictures this app cannot read.</source>
        <translation>Die Kamera %1 liefert Bilder, die diese App nicht lesen kann.</translation>
    </message>
</context>
<context>
    <name>PlayerView</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlayerViewController</name>
    <message>
        <source>Cannot play this video.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot play this video: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewPage</name>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewScreen</name>
    <message>
        <source>Back</source>
        <translation type="unfinished">Zurück</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished">Löschen</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Brightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hue</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Photos and videos</source>
        <translation>Fotos und Videos</translation>
    </message>
    <message>
        <source>Night photos are also kept as 16-bit PNG files, with more shades for editing.</source>
        <translation>Nachtfotos werden zusätzlich als 16-Bit-PNG-Dateien gespeichert, mit mehr Tonwerten für die Bearbeitung.</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>A short click as a photo is taken.</source>
        <translation>Ein kurzes Klicken beim Auslösen.</translation>
    </message>
    <message>
        <source>Lines over the live picture cut it in thirds, to help you frame it.</source>
        <translation>Linien teilen das Livebild in Drittel und helfen beim Bildaufbau.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Nocterra, a night camera</source>
        <translation>Nocterra, eine Nachtkamera</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>SettingsViewController</name>
    <message>
        <source>Copy to Pictures and Videos</source>
        <translation>In „Bilder“ und „Videos“ kopieren</translation>
    </message>
    <message>
        <source>Shutter sound</source>
        <translation>Auslöseton</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>Keep a 16-bit copy of night photos</source>
        <translation>16-Bit-Kopie von Nachtfotos behalten</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Nocterra is free software: you may use, study, share and change it under the GNU General Public License, version 3 or any later version.</source>
        <translation>Nocterra ist freie Software: Sie dürfen sie unter der GNU General Public License, Version 3 oder jeder späteren Version, verwenden, untersuchen, weitergeben und verändern.</translation>
    </message>
    <message>
        <source>Everything you keep is also copied to the Nocterra folder of your Pictures and Videos.</source>
        <translation>Alles, was Sie aufnehmen, wird zusätzlich in den Ordner „Nocterra“ Ihrer Bilder und Videos kopiert.</translation>
    </message>
    <message>
        <source>What you keep stays in Nocterra only.</source>
        <translation>Ihre Aufnahmen bleiben nur in Nocterra.</translation>
    </message>
    <message>
        <source>Nocterra asks the first time you keep something.</source>
        <translation>Nocterra fragt bei Ihrer ersten Aufnahme nach.</translation>
    </message>
    <message>
        <source>Your system does not let Nocterra copy there.</source>
        <translation>Ihr System erlaubt Nocterra nicht, dorthin zu kopieren.</translation>
    </message>
    <message>
        <source>Demo scene (a night street)</source>
        <translation>Demoszene (eine nächtliche Straße)</translation>
    </message>
    <message>
        <source>Nocterra films what it was started with.</source>
        <translation>Nocterra filmt die beim Start angegebene Quelle.</translation>
    </message>
    <message>
        <source>No camera found.</source>
        <translation>Keine Kamera gefunden.</translation>
    </message>
</context>
<context>
    <name>ShareSheet</name>
    <message>
        <source>Open with…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Abbrechen</translation>
    </message>
    <message>
        <source>Video, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Photo, %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SlidersView</name>
    <message>
        <source>Reset the sliders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
