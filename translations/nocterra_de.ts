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
    <name>CameraErrorCard</name>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
</context>
<context>
    <name>CameraShutterBar</name>
    <message>
        <source>Your photos and videos</source>
        <translation>Ihre Fotos und Videos</translation>
    </message>
    <message>
        <source>Switch camera</source>
        <translation>Kamera wechseln</translation>
    </message>
</context>
<context>
    <name>CameraShutters</name>
    <message>
        <source>Take a photo</source>
        <translation>Foto aufnehmen</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Record a video</source>
        <translation>Video aufnehmen</translation>
    </message>
    <message>
        <source>End the night photo</source>
        <translation>Nachtfoto beenden</translation>
    </message>
    <message>
        <source>Start a night photo</source>
        <translation>Nachtfoto beginnen</translation>
    </message>
    <message>
        <source>End the exposure</source>
        <translation>Belichtung beenden</translation>
    </message>
    <message>
        <source>Start a long exposure</source>
        <translation>Langzeitbelichtung starten</translation>
    </message>
    <message>
        <source>Record an exposure video</source>
        <translation>Belichtungsvideo aufnehmen</translation>
    </message>
</context>
<context>
    <name>CameraTopBar</name>
    <message>
        <source>Torch</source>
        <translation>Taschenlampe</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Empfindlichkeit</translation>
    </message>
    <message>
        <source>Self-timer</source>
        <translation>Selbstauslöser</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Belichtungszeit</translation>
    </message>
    <message>
        <source>No exposure time</source>
        <translation>Keine Belichtungszeit</translation>
    </message>
    <message>
        <source>Colour night vision</source>
        <translation>Farbige Nachtsicht</translation>
    </message>
    <message>
        <source>Green night vision</source>
        <translation>Grüne Nachtsicht</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>CameraViewController</name>
    <message>
        <source>No camera found</source>
        <translation>Keine Kamera gefunden</translation>
    </message>
    <message>
        <source>Meanwhile you can try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation>Bis dahin können Sie Nocterra mit seiner Demoszene ausprobieren, einer nächtlichen Straße, die es selbst filmt.</translation>
    </message>
    <message>
        <source>Connect a camera and it appears here. Or try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation>Schließen Sie eine Kamera an, dann erscheint sie hier. Oder probieren Sie Nocterra mit seiner Demoszene aus, einer nächtlichen Straße, die es selbst filmt.</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1&#xa0;s</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>PHOTO</source>
        <translation>FOTO</translation>
    </message>
    <message>
        <source>SQUARE</source>
        <translation>QUADRAT</translation>
    </message>
    <message>
        <source>LONG EXP</source>
        <translation>LANGZEIT</translation>
    </message>
    <message>
        <source>EXP VIDEO</source>
        <translation>BEL. VIDEO</translation>
    </message>
    <message>
        <source>NIGHT</source>
        <translation>NACHT</translation>
    </message>
    <message>
        <source>NORMAL</source>
        <translation>NORMAL</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>HOCH</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>MAX</translation>
    </message>
    <message>
        <source>What you just took could not be kept. Check that the disk has free space and that Nocterra&apos;s folder can be written.</source>
        <translation>Ihre Aufnahme konnte nicht gespeichert werden. Prüfen Sie, ob auf dem Datenträger noch Platz frei ist und ob Nocterra in seinen Ordner schreiben darf.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>the camera</source>
        <translation>die Kamera</translation>
    </message>
    <message>
        <source>%1 Press to try again.</source>
        <translation>%1 Tippen Sie hier, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>No camera: %1 cannot be started. Press to try again.</source>
        <translation>Keine Kamera: %1 lässt sich nicht starten. Tippen Sie hier, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>No camera: %1 stopped delivering pictures. Press to try again.</source>
        <translation>Keine Kamera: %1 liefert keine Bilder mehr. Tippen Sie hier, um es erneut zu versuchen.</translation>
    </message>
    <message numerus="yes">
        <source>%n frames, %1</source>
        <translation>
            <numerusform>%n Bild, %1</numerusform>
            <numerusform>%n Bilder, %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Photo in 1 second</source>
        <translation>Foto in 1 Sekunde</translation>
    </message>
    <message numerus="yes">
        <source>Photo in %n seconds</source>
        <translation>
            <numerusform>Foto in %n Sekunde</numerusform>
            <numerusform>Foto in %n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>The exposure ends in 1 second</source>
        <translation>Die Belichtung endet in 1 Sekunde</translation>
    </message>
    <message numerus="yes">
        <source>The exposure ends in %n seconds</source>
        <translation>
            <numerusform>Die Belichtung endet in %n Sekunde</numerusform>
            <numerusform>Die Belichtung endet in %n Sekunden</numerusform>
        </translation>
    </message>
    <message>
        <source>Night photo, %1</source>
        <translation>Nachtfoto, %1</translation>
    </message>
    <message>
        <source>Exposing, %1</source>
        <translation>Belichtung läuft, %1</translation>
    </message>
    <message>
        <source>Recording, %1</source>
        <translation>Aufnahme läuft, %1</translation>
    </message>
    <message>
        <source>Saving the recording</source>
        <translation>Aufnahme wird gespeichert</translation>
    </message>
</context>
<context>
    <name>CropHandle</name>
    <message>
        <source>%1 × %2 pixels kept</source>
        <translation>%1 × %2 Pixel bleiben erhalten</translation>
    </message>
</context>
<context>
    <name>CropScreen</name>
    <message>
        <source>%1 × %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>Nach links drehen</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Nach rechts drehen</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Crop area</source>
        <translation>Zuschnittbereich</translation>
    </message>
    <message>
        <source>Top left corner</source>
        <translation>Ecke oben links</translation>
    </message>
    <message>
        <source>Top right corner</source>
        <translation>Ecke oben rechts</translation>
    </message>
    <message>
        <source>Bottom left corner</source>
        <translation>Ecke unten links</translation>
    </message>
    <message>
        <source>Bottom right corner</source>
        <translation>Ecke unten rechts</translation>
    </message>
    <message>
        <source>Top edge</source>
        <translation>Oberer Rand</translation>
    </message>
    <message>
        <source>Bottom edge</source>
        <translation>Unterer Rand</translation>
    </message>
    <message>
        <source>Left edge</source>
        <translation>Linker Rand</translation>
    </message>
    <message>
        <source>Right edge</source>
        <translation>Rechter Rand</translation>
    </message>
</context>
<context>
    <name>CropViewController</name>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Quadrat</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
</context>
<context>
    <name>DesktopServices</name>
    <message>
        <source>Cannot open the file: it is no longer there</source>
        <translation>Die Datei lässt sich nicht öffnen: Sie ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>Cannot open the file: no application is set up for it</source>
        <translation>Die Datei lässt sich nicht öffnen: Dafür ist keine Anwendung eingerichtet</translation>
    </message>
    <message>
        <source>Cannot open the file: it cannot be read</source>
        <translation>Die Datei lässt sich nicht öffnen: Sie ist nicht lesbar</translation>
    </message>
    <message>
        <source>Cannot show the file: it is no longer there</source>
        <translation>Die Datei lässt sich nicht zeigen: Sie ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>Cannot show the file: no file manager is set up</source>
        <translation>Die Datei lässt sich nicht zeigen: Es ist keine Dateiverwaltung eingerichtet</translation>
    </message>
    <message>
        <source>Cannot copy: the file is no longer there</source>
        <translation>Kopieren nicht möglich: Die Datei ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>Cannot copy: the clipboard is not available</source>
        <translation>Kopieren nicht möglich: Die Zwischenablage ist nicht verfügbar</translation>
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
    <name>DualCameraScreen</name>
    <message>
        <source>Torch</source>
        <translation>Taschenlampe</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Empfindlichkeit</translation>
    </message>
    <message>
        <source>Self-timer</source>
        <translation>Selbstauslöser</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Belichtungszeit</translation>
    </message>
    <message>
        <source>No exposure time</source>
        <translation>Keine Belichtungszeit</translation>
    </message>
    <message>
        <source>Colour night vision</source>
        <translation>Farbige Nachtsicht</translation>
    </message>
    <message>
        <source>Green night vision</source>
        <translation>Grüne Nachtsicht</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Your photos and videos</source>
        <translation>Ihre Fotos und Videos</translation>
    </message>
    <message>
        <source>Switch camera</source>
        <translation>Kamera wechseln</translation>
    </message>
    <message>
        <source>Keep a snapshot now</source>
        <translation>Jetzt einen Schnappschuss speichern</translation>
    </message>
    <message>
        <source>Keep a snapshot</source>
        <translation>Schnappschuss speichern</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names on the right to change mode.</source>
        <translation>Tippen Sie auf den Auslöser zum Belichten,
und erneut, um sie zu speichern. Wischen Sie rechts für andere Modi.</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names below to change mode.</source>
        <translation>Tippen Sie auf den Auslöser zum Belichten,
und erneut, um sie zu speichern. Wischen Sie unten für andere Modi.</translation>
    </message>
</context>
<context>
    <name>EditScreen</name>
    <message>
        <source>Back without saving</source>
        <translation>Zurück ohne Speichern</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Crop and turn</source>
        <translation>Zuschneiden und drehen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Reset this adjustment</source>
        <translation>Diese Anpassung zurücksetzen</translation>
    </message>
</context>
<context>
    <name>EditViewController</name>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>The photo could not be saved; your edits are still here.</source>
        <translation>Das Foto konnte nicht gespeichert werden; Ihre Änderungen sind noch da.</translation>
    </message>
</context>
<context>
    <name>GalleryCell</name>
    <message>
        <source>%1, cannot be shown</source>
        <translation>%1, kann nicht angezeigt werden</translation>
    </message>
</context>
<context>
    <name>GalleryNotice</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
</context>
<context>
    <name>GalleryScreen</name>
    <message>
        <source>Nothing kept yet</source>
        <translation>Noch nichts aufgenommen</translation>
    </message>
    <message>
        <source>Photos and videos you take appear here.</source>
        <translation>Ihre Fotos und Videos erscheinen hier.</translation>
    </message>
    <message>
        <source>Back to the camera</source>
        <translation>Zurück zur Kamera</translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation>Galerie</translation>
    </message>
    <message>
        <source>Hold to select</source>
        <translation>Zum Auswählen gedrückt halten</translation>
    </message>
    <message>
        <source>Delete the selected items</source>
        <translation>Ausgewählte Objekte löschen</translation>
    </message>
    <message>
        <source>Clear the selection</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message numerus="yes">
        <source>%n selected</source>
        <translation>
            <numerusform>%n ausgewählt</numerusform>
            <numerusform>%n ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>Photos and videos</source>
        <translation>Fotos und Videos</translation>
    </message>
</context>
<context>
    <name>GalleryTile</name>
    <message>
        <source>Cannot be shown</source>
        <translation>Kann nicht angezeigt werden</translation>
    </message>
</context>
<context>
    <name>HelpOverlay</name>
    <message>
        <source>Modes: swipe the names at the bottom, or tap one</source>
        <translation>Modi: Wischen Sie über die Namen unten oder tippen Sie einen an</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>Night-vision video. Tap the red button to record, again to stop.</source>
        <translation>Nachtsichtvideo. Tippen Sie auf den roten Knopf, um aufzunehmen, und erneut, um anzuhalten.</translation>
    </message>
    <message>
        <source>PHOTO</source>
        <translation>FOTO</translation>
    </message>
    <message>
        <source>Night-vision photo, with a self-timer if you pick one (stopwatch).</source>
        <translation>Nachtsichtfoto, mit Selbstauslöser, wenn Sie einen wählen (Stoppuhr).</translation>
    </message>
    <message>
        <source>SQUARE</source>
        <translation>QUADRAT</translation>
    </message>
    <message>
        <source>The same photo, cropped square.</source>
        <translation>Dasselbe Foto, quadratisch zugeschnitten.</translation>
    </message>
    <message>
        <source>LONG EXP</source>
        <translation>LANGZEIT</translation>
    </message>
    <message>
        <source>Long exposure: tap the shutter to start gathering light, so that moving lights leave trails; tap again to keep the photo. With an exposure time picked, it ends by itself.</source>
        <translation>Langzeitbelichtung: Tippen Sie auf den Auslöser, um Licht zu sammeln, sodass bewegte Lichter Spuren ziehen; tippen Sie erneut, um das Foto zu speichern. Mit einer gewählten Belichtungszeit endet sie von selbst.</translation>
    </message>
    <message>
        <source>EXP VIDEO</source>
        <translation>BEL. VIDEO</translation>
    </message>
    <message>
        <source>Records the long exposure as it builds up, as a video.</source>
        <translation>Nimmt die Langzeitbelichtung als Video auf, während sie entsteht.</translation>
    </message>
    <message>
        <source>Sliders</source>
        <translation>Regler</translation>
    </message>
    <message>
        <source>AMP</source>
        <translation>GAIN</translation>
    </message>
    <message>
        <source>Brightens the night-vision picture.</source>
        <translation>Hellt das Nachtsichtbild auf.</translation>
    </message>
    <message>
        <source>THR</source>
        <translation>LICHT</translation>
    </message>
    <message>
        <source>In the long-exposure modes: how much light each moment adds.</source>
        <translation>In den Langzeitmodi: wie viel Licht jeder Augenblick hinzufügt.</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>FARBE</translation>
    </message>
    <message>
        <source>From grey to vivid colours.</source>
        <translation>Von Grau bis zu kräftigen Farben.</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>Enlarges the night-vision picture up to 4×.</source>
        <translation>Vergrößert das Nachtsichtbild bis zu 4×.</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Schaltflächen</translation>
    </message>
    <message>
        <source>Sensitivity: NORMAL, HIGH or MAX.</source>
        <translation>Empfindlichkeit: NORMAL, HOCH oder MAX.</translation>
    </message>
    <message>
        <source>Torch on or off.</source>
        <translation>Taschenlampe ein oder aus.</translation>
    </message>
    <message>
        <source>Colour night vision.</source>
        <translation>Farbige Nachtsicht.</translation>
    </message>
    <message>
        <source>Green night vision, for the darkest scenes.</source>
        <translation>Grüne Nachtsicht, für die dunkelsten Szenen.</translation>
    </message>
    <message>
        <source>Front or back camera.</source>
        <translation>Front- oder Rückkamera.</translation>
    </message>
    <message>
        <source>Your photos and videos (bottom left).</source>
        <translation>Ihre Fotos und Videos (unten links).</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>← →</source>
        <translation>← →</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Torch</source>
        <translation>Taschenlampe</translation>
    </message>
    <message>
        <source>[  ]</source>
        <translation>[  ]</translation>
    </message>
    <message>
        <source>Turn the device left or right</source>
        <translation>Gerät nach links oder rechts drehen</translation>
    </message>
    <message>
        <source>How to use Nocterra</source>
        <translation>Nocterra verwenden</translation>
    </message>
    <message>
        <source>Close the help</source>
        <translation>Hilfe schließen</translation>
    </message>
    <message>
        <source>NIGHT</source>
        <translation>NACHT</translation>
    </message>
    <message>
        <source>A clean, bright photo of a dark, still scene, even held in the hand: tap the shutter and hold the camera steady while it stacks frames (the picture gets cleaner, the shutter counts them); tap again to keep the photo. Moving lights vanish instead of leaving trails. With an exposure time picked, it ends by itself.</source>
        <translation>Ein klares, helles Foto einer dunklen, ruhigen Szene, auch aus der Hand: Tippen Sie auf den Auslöser und halten Sie die Kamera ruhig, während sie Bilder stapelt (das Bild wird klarer, der Auslöser zählt sie mit); tippen Sie erneut, um das Foto zu speichern. Bewegte Lichter verschwinden, statt Spuren zu ziehen. Mit einer gewählten Belichtungszeit endet der Nachtmodus von selbst.</translation>
    </message>
    <message>
        <source>Exposure time of a long exposure or a night photo.</source>
        <translation>Belichtungszeit einer Langzeitbelichtung oder eines Nachtfotos.</translation>
    </message>
    <message>
        <source>Self-timer in PHOTO and SQUARE (%1), exposure time in LONG EXP and NIGHT (%2); 0: none</source>
        <translation>Selbstauslöser in FOTO und QUADRAT (%1), Belichtungszeit in LANGZEIT und NACHT (%2); 0: keine</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Umschalt+​Tab</translation>
    </message>
    <message>
        <source>Next or previous control; an amber ring shows the one reached</source>
        <translation>Nächstes oder vorheriges Bedienelement; ein bernsteinfarbener Ring zeigt das erreichte</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Leertaste, Eingabe</translation>
    </message>
    <message>
        <source>Press the control reached</source>
        <translation>Betätigt das erreichte Bedienelement</translation>
    </message>
    <message>
        <source>Shutter, when no button is reached</source>
        <translation>Auslöser, wenn keine Schaltfläche erreicht ist</translation>
    </message>
    <message>
        <source>Previous or next mode (also ↑ ↓ beside the names on the right of a wide window)</source>
        <translation>Vorheriger oder nächster Modus (in einem breiten Fenster auch ↑ ↓ neben den Namen rechts)</translation>
    </message>
    <message>
        <source>0 – 9</source>
        <translation>0 – 9</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Strg+,</translation>
    </message>
    <message>
        <source>Settings (not during a capture)</source>
        <translation>Einstellungen (nicht während einer Aufnahme)</translation>
    </message>
    <message>
        <source>Escape, Alt+←</source>
        <translation>Esc, Alt+←</translation>
    </message>
    <message>
        <source>Back: closes this help, a sheet, a dialog or the player, leaves selection mode or a screen</source>
        <translation>Zurück: schließt diese Hilfe, ein Menü, einen Dialog oder die Wiedergabe, verlässt den Auswahlmodus oder einen Bildschirm</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Entf</translation>
    </message>
    <message>
        <source>In the gallery and the preview: deletes the photos and videos chosen, or the one shown</source>
        <translation>In der Galerie und der Vorschau: löscht die ausgewählten Fotos und Videos oder das angezeigte Objekt</translation>
    </message>
    <message>
        <source>In the player: play or pause</source>
        <translation>In der Wiedergabe: abspielen oder pausieren</translation>
    </message>
    <message>
        <source>In the player: back or forward in the video</source>
        <translation>In der Wiedergabe: im Video zurück oder vor</translation>
    </message>
</context>
<context>
    <name>ItemDeleter</name>
    <message>
        <source>Delete this item?</source>
        <translation>Dieses Objekt löschen?</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n items?</source>
        <translation>
            <numerusform>%n Objekt löschen?</numerusform>
            <numerusform>%n Objekte löschen?</numerusform>
        </translation>
    </message>
    <message>
        <source>It goes to the trash.</source>
        <translation>Es wird in den Papierkorb verschoben.</translation>
    </message>
    <message>
        <source>They go to the trash.</source>
        <translation>Sie werden in den Papierkorb verschoben.</translation>
    </message>
    <message>
        <source>Its copy in Pictures or Videos goes too.</source>
        <translation>Seine Kopie in „Bilder“ oder „Videos“ wird ebenfalls gelöscht.</translation>
    </message>
    <message>
        <source>Their copies in Pictures and Videos go too.</source>
        <translation>Ihre Kopien in „Bilder“ und „Videos“ werden ebenfalls gelöscht.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>This item cannot be deleted</source>
        <translation>Dieses Objekt lässt sich nicht löschen</translation>
    </message>
    <message>
        <source>These items cannot be deleted</source>
        <translation>Diese Objekte lassen sich nicht löschen</translation>
    </message>
    <message numerus="yes">
        <source>Deleted %1 of %n; the others cannot be deleted</source>
        <translation>
            <numerusform>%1 von %n gelöscht; das andere lässt sich nicht löschen</numerusform>
            <numerusform>%1 von %n gelöscht; die anderen lassen sich nicht löschen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemTitle</name>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>when the item was kept, as a QDateTime format</comment>
        <translation>d. MMM yyyy, HH:mm</translation>
    </message>
    <message>
        <source>Video, %1</source>
        <translation>Video, %1</translation>
    </message>
    <message>
        <source>Photo, %1</source>
        <translation>Foto, %1</translation>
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
    <name>NoCameraCard</name>
    <message>
        <source>Use the demo scene</source>
        <translation>Demoszene verwenden</translation>
    </message>
</context>
<context>
    <name>NocterraController</name>
    <message>
        <source>The video engine is busy. Please try again in a moment...</source>
        <translation>Die Videoaufnahme ist gerade beschäftigt. Bitte versuchen Sie es gleich noch einmal.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
</context>
<context>
    <name>PlayerViewController</name>
    <message>
        <source>Cannot play this video.</source>
        <translation>Dieses Video lässt sich nicht abspielen.</translation>
    </message>
    <message>
        <source>Cannot play this video: %1</source>
        <translation>Dieses Video lässt sich nicht abspielen: %1</translation>
    </message>
    <message>
        <source>This video cannot be played: its file cannot be read.</source>
        <translation>Dieses Video lässt sich nicht abspielen: Seine Datei ist nicht lesbar.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>PortraitCameraScreen</name>
    <message>
        <source>Keep a snapshot now</source>
        <translation>Jetzt einen Schnappschuss speichern</translation>
    </message>
    <message>
        <source>Keep a snapshot</source>
        <translation>Schnappschuss speichern</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names below to change mode.</source>
        <translation>Tippen Sie auf den Auslöser zum Belichten,
und erneut, um sie zu speichern. Wischen Sie unten für andere Modi.</translation>
    </message>
    <message>
        <source>Preparing the camera…</source>
        <translation>Kamera wird vorbereitet…</translation>
    </message>
</context>
<context>
    <name>PreviewPage</name>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
</context>
<context>
    <name>PreviewScreen</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>PreviewView</name>
    <message>
        <source>This video cannot be played</source>
        <translation>Dieses Video lässt sich nicht abspielen</translation>
    </message>
    <message>
        <source>This photo cannot be shown</source>
        <translation>Dieses Foto lässt sich nicht anzeigen</translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <translation>%1, %2 von %3</translation>
    </message>
</context>
<context>
    <name>PreviewViewController</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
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
    <message>
        <source>A short click as each picture is taken and as a video starts and ends.</source>
        <translation>Ein kurzes Klicken bei jedem Bild und wenn ein Video beginnt und endet.</translation>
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
        <translation>Öffnen mit…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Im Ordner zeigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>SlidersView</name>
    <message>
        <source>Reset the sliders</source>
        <translation>Regler zurücksetzen</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>FARBE</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>Amplification</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Lichtschwelle</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>AMP</source>
        <translation>GAIN</translation>
    </message>
    <message>
        <source>THR</source>
        <translation>LICHT</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1&#x202f;%</translation>
    </message>
</context>
<context>
    <name>VideoFileWriter</name>
    <message>
        <source>Storage is full — nothing of the recording could be kept</source>
        <translation>Der Speicher ist voll – von der Aufnahme konnte nichts gespeichert werden</translation>
    </message>
    <message>
        <source>The recording could not be written — nothing of the recording could be kept</source>
        <translation>Die Aufnahme konnte nicht geschrieben werden – nichts davon konnte gespeichert werden</translation>
    </message>
    <message>
        <source>Storage is full — the recording was kept up to %1</source>
        <translation>Der Speicher ist voll – die Aufnahme wurde bis %1 gespeichert</translation>
    </message>
    <message>
        <source>The recording could not be written — the recording was kept up to %1</source>
        <translation>Die Aufnahme konnte nicht geschrieben werden – sie wurde bis %1 gespeichert</translation>
    </message>
</context>
</TS>
