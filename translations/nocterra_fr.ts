<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CameraAccess</name>
    <message>
        <source>Nocterra may not use the camera. You can allow it in your system&apos;s privacy settings.</source>
        <translation>Nocterra n’est pas autorisé à utiliser la caméra. Vous pouvez l’autoriser dans les paramètres de confidentialité de votre système.</translation>
    </message>
    <message>
        <source>No camera found.</source>
        <translation>Aucune caméra trouvée.</translation>
    </message>
    <message>
        <source>Nocterra cannot reach the camera through the system&apos;s camera service.</source>
        <translation>Nocterra ne peut pas joindre la caméra par le service caméra du système.</translation>
    </message>
</context>
<context>
    <name>CameraErrorCard</name>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
</context>
<context>
    <name>CameraShutterBar</name>
    <message>
        <source>Your photos and videos</source>
        <translation>Vos photos et vidéos</translation>
    </message>
    <message>
        <source>Switch camera</source>
        <translation>Changer de caméra</translation>
    </message>
</context>
<context>
    <name>CameraShutters</name>
    <message>
        <source>Take a photo</source>
        <translation>Prendre une photo</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Arrêter de filmer</translation>
    </message>
    <message>
        <source>Record a video</source>
        <translation>Filmer une vidéo</translation>
    </message>
    <message>
        <source>End the night photo</source>
        <translation>Terminer la photo de nuit</translation>
    </message>
    <message>
        <source>Start a night photo</source>
        <translation>Commencer une photo de nuit</translation>
    </message>
    <message>
        <source>End the exposure</source>
        <translation>Terminer la pose</translation>
    </message>
    <message>
        <source>Start a long exposure</source>
        <translation>Commencer une pose longue</translation>
    </message>
    <message>
        <source>Record an exposure video</source>
        <translation>Filmer une vidéo de la pose</translation>
    </message>
</context>
<context>
    <name>CameraTopBar</name>
    <message>
        <source>Torch</source>
        <translation>Lampe torche</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Sensibilité</translation>
    </message>
    <message>
        <source>Self-timer</source>
        <translation>Retardateur</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Temps de pose</translation>
    </message>
    <message>
        <source>No exposure time</source>
        <translation>Sans temps de pose</translation>
    </message>
    <message>
        <source>Colour night vision</source>
        <translation>Vision nocturne en couleur</translation>
    </message>
    <message>
        <source>Green night vision</source>
        <translation>Vision nocturne verte</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
</context>
<context>
    <name>CameraViewController</name>
    <message>
        <source>No camera found</source>
        <translation>Aucune caméra trouvée</translation>
    </message>
    <message>
        <source>Meanwhile you can try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation>En attendant, vous pouvez essayer Nocterra sur sa scène de démonstration, une rue de nuit qu’il filme tout seul.</translation>
    </message>
    <message>
        <source>Connect a camera and it appears here. Or try Nocterra on its demo scene, a night street that it films by itself.</source>
        <translation>Branchez une caméra et elle apparaîtra ici. Ou essayez Nocterra sur sa scène de démonstration, une rue de nuit qu’il filme tout seul.</translation>
    </message>
    <message>
        <source>%1s</source>
        <translation>%1&#xa0;s</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDÉO</translation>
    </message>
    <message>
        <source>PHOTO</source>
        <translation>PHOTO</translation>
    </message>
    <message>
        <source>SQUARE</source>
        <translation>CARRÉ</translation>
    </message>
    <message>
        <source>LONG EXP</source>
        <translation>POSE</translation>
    </message>
    <message>
        <source>EXP VIDEO</source>
        <translation>FILM POSE</translation>
    </message>
    <message>
        <source>NIGHT</source>
        <translation>NUIT</translation>
    </message>
    <message>
        <source>NORMAL</source>
        <translation>NORMAL</translation>
    </message>
    <message>
        <source>HIGH</source>
        <translation>ÉLEVÉE</translation>
    </message>
    <message>
        <source>MAX</source>
        <translation>MAX</translation>
    </message>
    <message>
        <source>What you just took could not be kept. Check that the disk has free space and that Nocterra&apos;s folder can be written.</source>
        <translation>Votre prise n’a pas pu être gardée. Vérifiez qu’il reste de la place sur le disque et que Nocterra peut écrire dans son dossier.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>the camera</source>
        <translation>la caméra</translation>
    </message>
    <message>
        <source>%1 Press to try again.</source>
        <translation>%1 Appuyez pour réessayer.</translation>
    </message>
    <message>
        <source>No camera: %1 cannot be started. Press to try again.</source>
        <translation>Pas de caméra&#xa0;: %1 ne peut pas démarrer. Appuyez pour réessayer.</translation>
    </message>
    <message>
        <source>No camera: %1 stopped delivering pictures. Press to try again.</source>
        <translation>Pas de caméra&#xa0;: %1 n’envoie plus d’images. Appuyez pour réessayer.</translation>
    </message>
    <message numerus="yes">
        <source>%n frames, %1</source>
        <translation>
            <numerusform>%n image, %1</numerusform>
            <numerusform>%n images, %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Photo in 1 second</source>
        <translation>Photo dans 1 seconde</translation>
    </message>
    <message numerus="yes">
        <source>Photo in %n seconds</source>
        <translation>
            <numerusform>Photo dans %n seconde</numerusform>
            <numerusform>Photo dans %n secondes</numerusform>
        </translation>
    </message>
    <message>
        <source>The exposure ends in 1 second</source>
        <translation>La pose se termine dans 1 seconde</translation>
    </message>
    <message numerus="yes">
        <source>The exposure ends in %n seconds</source>
        <translation>
            <numerusform>La pose se termine dans %n seconde</numerusform>
            <numerusform>La pose se termine dans %n secondes</numerusform>
        </translation>
    </message>
    <message>
        <source>Night photo, %1</source>
        <translation>Photo de nuit, %1</translation>
    </message>
    <message>
        <source>Exposing, %1</source>
        <translation>Pose en cours, %1</translation>
    </message>
    <message>
        <source>Recording, %1</source>
        <translation>Enregistrement en cours, %1</translation>
    </message>
    <message>
        <source>Saving the recording</source>
        <translation>Sauvegarde de la vidéo en cours</translation>
    </message>
</context>
<context>
    <name>CropHandle</name>
    <message>
        <source>%1 × %2 pixels kept</source>
        <translation>%1 × %2 pixels conservés</translation>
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
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Turn left</source>
        <translation>Tourner à gauche</translation>
    </message>
    <message>
        <source>Turn right</source>
        <translation>Tourner à droite</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Crop area</source>
        <translation>Zone de recadrage</translation>
    </message>
    <message>
        <source>Top left corner</source>
        <translation>Coin supérieur gauche</translation>
    </message>
    <message>
        <source>Top right corner</source>
        <translation>Coin supérieur droit</translation>
    </message>
    <message>
        <source>Bottom left corner</source>
        <translation>Coin inférieur gauche</translation>
    </message>
    <message>
        <source>Bottom right corner</source>
        <translation>Coin inférieur droit</translation>
    </message>
    <message>
        <source>Top edge</source>
        <translation>Bord supérieur</translation>
    </message>
    <message>
        <source>Bottom edge</source>
        <translation>Bord inférieur</translation>
    </message>
    <message>
        <source>Left edge</source>
        <translation>Bord gauche</translation>
    </message>
    <message>
        <source>Right edge</source>
        <translation>Bord droit</translation>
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
        <translation>Carré</translation>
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
        <translation>Impossible d’ouvrir le fichier&#xa0;: il n’existe plus</translation>
    </message>
    <message>
        <source>Cannot open the file: no application is set up for it</source>
        <translation>Impossible d’ouvrir le fichier&#xa0;: aucune application n’est prévue pour lui</translation>
    </message>
    <message>
        <source>Cannot open the file: it cannot be read</source>
        <translation>Impossible d’ouvrir le fichier&#xa0;: il est illisible</translation>
    </message>
    <message>
        <source>Cannot show the file: it is no longer there</source>
        <translation>Impossible de montrer le fichier&#xa0;: il n’existe plus</translation>
    </message>
    <message>
        <source>Cannot show the file: no file manager is set up</source>
        <translation>Impossible de montrer le fichier&#xa0;: aucun gestionnaire de fichiers n’est prévu</translation>
    </message>
    <message>
        <source>Cannot copy: the file is no longer there</source>
        <translation>Copie impossible&#xa0;: le fichier n’existe plus</translation>
    </message>
    <message>
        <source>Cannot copy: the clipboard is not available</source>
        <translation>Copie impossible&#xa0;: le presse-papiers n’est pas disponible</translation>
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
        <translation>Ajouter vos photos et vidéos à Images et Vidéos&#x202f;?</translation>
    </message>
    <message>
        <source>Nocterra keeps everything you take. It can also put a copy in the Nocterra folder of your Pictures and Videos, where your other apps find them.</source>
        <translation>Nocterra garde tout ce que vous prenez. Il peut aussi en placer une copie dans le dossier Nocterra de vos Images et Vidéos, où vos autres applications les trouvent.</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Refuser</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Autoriser</translation>
    </message>
    <message>
        <source>Delete this item?</source>
        <translation>Supprimer cet élément&#x202f;?</translation>
    </message>
    <message>
        <source>Its copy in your Pictures or Videos folder will be deleted too.</source>
        <translation>Sa copie dans votre dossier Images ou Vidéos sera aussi supprimée.</translation>
    </message>
    <message>
        <source>Their copies in your Pictures and Videos folders will be deleted too.</source>
        <translation>Leurs copies dans vos dossiers Images et Vidéos seront aussi supprimées.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n items?</source>
        <translation>
            <numerusform>Supprimer %n élément&#x202f;?</numerusform>
            <numerusform>Supprimer %n éléments&#x202f;?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DualCameraScreen</name>
    <message>
        <source>Torch</source>
        <translation>Lampe torche</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Sensibilité</translation>
    </message>
    <message>
        <source>Self-timer</source>
        <translation>Retardateur</translation>
    </message>
    <message>
        <source>Exposure time</source>
        <translation>Temps de pose</translation>
    </message>
    <message>
        <source>No exposure time</source>
        <translation>Sans temps de pose</translation>
    </message>
    <message>
        <source>Colour night vision</source>
        <translation>Vision nocturne en couleur</translation>
    </message>
    <message>
        <source>Green night vision</source>
        <translation>Vision nocturne verte</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Your photos and videos</source>
        <translation>Vos photos et vidéos</translation>
    </message>
    <message>
        <source>Switch camera</source>
        <translation>Changer de caméra</translation>
    </message>
    <message>
        <source>Keep a snapshot now</source>
        <translation>Garder un instantané maintenant</translation>
    </message>
    <message>
        <source>Keep a snapshot</source>
        <translation>Garder un instantané</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names on the right to change mode.</source>
        <translation>Appuyez sur le déclencheur pour commencer une pose longue,
puis à nouveau pour la garder. Glissez à droite pour changer de mode.</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names below to change mode.</source>
        <translation>Appuyez sur le déclencheur pour commencer une pose longue,
puis à nouveau pour la garder. Glissez en bas pour changer de mode.</translation>
    </message>
</context>
<context>
    <name>EditScreen</name>
    <message>
        <source>Back without saving</source>
        <translation>Retour sans enregistrer</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Crop and turn</source>
        <translation>Recadrer et pivoter</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Reset this adjustment</source>
        <translation>Réinitialiser ce réglage</translation>
    </message>
</context>
<context>
    <name>EditViewController</name>
    <message>
        <source>Brightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contraste</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Teinte</translation>
    </message>
    <message>
        <source>The photo could not be saved; your edits are still here.</source>
        <translation>La photo n’a pas pu être enregistrée&#x202f;; vos retouches sont toujours là.</translation>
    </message>
</context>
<context>
    <name>GalleryCell</name>
    <message>
        <source>%1, cannot be shown</source>
        <translation>%1, affichage impossible</translation>
    </message>
</context>
<context>
    <name>GalleryNotice</name>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>GalleryScreen</name>
    <message>
        <source>Nothing kept yet</source>
        <translation>Rien de gardé pour l’instant</translation>
    </message>
    <message>
        <source>Photos and videos you take appear here.</source>
        <translation>Les photos et vidéos que vous prenez apparaissent ici.</translation>
    </message>
    <message>
        <source>Back to the camera</source>
        <translation>Retour à la caméra</translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation>Galerie</translation>
    </message>
    <message>
        <source>Hold to select</source>
        <translation>Appui long pour sélectionner</translation>
    </message>
    <message>
        <source>Delete the selected items</source>
        <translation>Supprimer les éléments sélectionnés</translation>
    </message>
    <message>
        <source>Clear the selection</source>
        <translation>Tout désélectionner</translation>
    </message>
    <message numerus="yes">
        <source>%n selected</source>
        <translation>
            <numerusform>%n sélectionné</numerusform>
            <numerusform>%n sélectionnés</numerusform>
        </translation>
    </message>
    <message>
        <source>Photos and videos</source>
        <translation>Photos et vidéos</translation>
    </message>
</context>
<context>
    <name>GalleryTile</name>
    <message>
        <source>Cannot be shown</source>
        <translation>Affichage impossible</translation>
    </message>
</context>
<context>
    <name>HelpOverlay</name>
    <message>
        <source>Modes: swipe the names at the bottom, or tap one</source>
        <translation>Modes&#xa0;: faites glisser les noms en bas, ou appuyez sur l’un d’eux</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDÉO</translation>
    </message>
    <message>
        <source>Night-vision video. Tap the red button to record, again to stop.</source>
        <translation>Vidéo en vision nocturne. Appuyez sur le bouton rouge pour filmer, à nouveau pour arrêter.</translation>
    </message>
    <message>
        <source>PHOTO</source>
        <translation>PHOTO</translation>
    </message>
    <message>
        <source>Night-vision photo, with a self-timer if you pick one (stopwatch).</source>
        <translation>Photo en vision nocturne, avec retardateur si vous en choisissez un (chronomètre).</translation>
    </message>
    <message>
        <source>SQUARE</source>
        <translation>CARRÉ</translation>
    </message>
    <message>
        <source>The same photo, cropped square.</source>
        <translation>La même photo, recadrée en carré.</translation>
    </message>
    <message>
        <source>LONG EXP</source>
        <translation>POSE</translation>
    </message>
    <message>
        <source>Long exposure: tap the shutter to start gathering light, so that moving lights leave trails; tap again to keep the photo. With an exposure time picked, it ends by itself.</source>
        <translation>Pose longue&#xa0;: appuyez sur le déclencheur pour commencer à accumuler la lumière, et les lumières en mouvement laissent des traînées&#x202f;; appuyez à nouveau pour garder la photo. Avec un temps de pose choisi, elle s’arrête d’elle-même.</translation>
    </message>
    <message>
        <source>EXP VIDEO</source>
        <translation>FILM POSE</translation>
    </message>
    <message>
        <source>Records the long exposure as it builds up, as a video.</source>
        <translation>Filme la pose longue pendant qu’elle se construit.</translation>
    </message>
    <message>
        <source>Sliders</source>
        <translation>Curseurs</translation>
    </message>
    <message>
        <source>AMP</source>
        <translation>AMP</translation>
    </message>
    <message>
        <source>Brightens the night-vision picture.</source>
        <translation>Éclaircit l’image en vision nocturne.</translation>
    </message>
    <message>
        <source>THR</source>
        <translation>SEUIL</translation>
    </message>
    <message>
        <source>In the long-exposure modes: how much light each moment adds.</source>
        <translation>Dans les modes de pose longue&#xa0;: la lumière qu’ajoute chaque instant.</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COULEUR</translation>
    </message>
    <message>
        <source>From grey to vivid colours.</source>
        <translation>Du gris aux couleurs vives.</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>Enlarges the night-vision picture up to 4×.</source>
        <translation>Agrandit l’image en vision nocturne jusqu’à 4×.</translation>
    </message>
    <message>
        <source>Buttons</source>
        <translation>Boutons</translation>
    </message>
    <message>
        <source>Sensitivity: NORMAL, HIGH or MAX.</source>
        <translation>Sensibilité&#xa0;: NORMAL, ÉLEVÉE ou MAX.</translation>
    </message>
    <message>
        <source>Torch on or off.</source>
        <translation>Lampe torche allumée ou éteinte.</translation>
    </message>
    <message>
        <source>Colour night vision.</source>
        <translation>Vision nocturne en couleur.</translation>
    </message>
    <message>
        <source>Green night vision, for the darkest scenes.</source>
        <translation>Vision nocturne verte, pour les scènes les plus sombres.</translation>
    </message>
    <message>
        <source>Front or back camera.</source>
        <translation>Caméra avant ou arrière.</translation>
    </message>
    <message>
        <source>Your photos and videos (bottom left).</source>
        <translation>Vos photos et vidéos (en bas à gauche).</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Touches</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espace</translation>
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
        <translation>Lampe torche</translation>
    </message>
    <message>
        <source>[  ]</source>
        <translation>[  ]</translation>
    </message>
    <message>
        <source>Turn the device left or right</source>
        <translation>Tourner l’appareil à gauche ou à droite</translation>
    </message>
    <message>
        <source>How to use Nocterra</source>
        <translation>Utiliser Nocterra</translation>
    </message>
    <message>
        <source>Close the help</source>
        <translation>Fermer l’aide</translation>
    </message>
    <message>
        <source>NIGHT</source>
        <translation>NUIT</translation>
    </message>
    <message>
        <source>A clean, bright photo of a dark, still scene, even held in the hand: tap the shutter and hold the camera steady while it stacks frames (the picture gets cleaner, the shutter counts them); tap again to keep the photo. Moving lights vanish instead of leaving trails. With an exposure time picked, it ends by itself.</source>
        <translation>Une photo nette et lumineuse d’une scène sombre et immobile, même à main levée&#xa0;: appuyez sur le déclencheur et tenez l’appareil immobile pendant qu’il empile les images (l’image devient plus nette, le déclencheur les compte)&#x202f;; appuyez à nouveau pour garder la photo. Les lumières en mouvement disparaissent au lieu de laisser des traînées. Avec un temps de pose choisi, le mode nuit s’arrête de lui-même.</translation>
    </message>
    <message>
        <source>Exposure time of a long exposure or a night photo.</source>
        <translation>Temps de pose d’une pose longue ou d’une photo de nuit.</translation>
    </message>
    <message>
        <source>Self-timer in PHOTO and SQUARE (%1), exposure time in LONG EXP and NIGHT (%2); 0: none</source>
        <translation>Retardateur en PHOTO et CARRÉ (%1), temps de pose en POSE et NUIT (%2)&#x202f;; 0&#xa0;: aucun</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Maj+Tab</translation>
    </message>
    <message>
        <source>Next or previous control; an amber ring shows the one reached</source>
        <translation>Commande suivante ou précédente&#x202f;; un anneau ambre montre celle qui est atteinte</translation>
    </message>
    <message>
        <source>Space, Return</source>
        <translation>Espace, Entrée</translation>
    </message>
    <message>
        <source>Press the control reached</source>
        <translation>Actionne la commande atteinte</translation>
    </message>
    <message>
        <source>Shutter, when no button is reached</source>
        <translation>Déclencheur, si aucun bouton n’est atteint</translation>
    </message>
    <message>
        <source>Previous or next mode (also ↑ ↓ beside the names on the right of a wide window)</source>
        <translation>Mode précédent ou suivant (aussi ↑ ↓ près des noms à droite d’une fenêtre large)</translation>
    </message>
    <message>
        <source>0 – 9</source>
        <translation>0 – 9</translation>
    </message>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>Settings (not during a capture)</source>
        <translation>Paramètres (pas pendant une prise)</translation>
    </message>
    <message>
        <source>Escape, Alt+←</source>
        <translation>Échap, Alt+←</translation>
    </message>
    <message>
        <source>Back: closes this help, a sheet, a dialog or the player, leaves selection mode or a screen</source>
        <translation>Retour&#xa0;: ferme cette aide, un panneau, une boîte de dialogue ou le lecteur, quitte le mode sélection ou un écran</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Suppr</translation>
    </message>
    <message>
        <source>In the gallery and the preview: deletes the photos and videos chosen, or the one shown</source>
        <translation>Dans la galerie et l’aperçu&#xa0;: supprime les photos et vidéos sélectionnées, ou celle qui est affichée</translation>
    </message>
    <message>
        <source>In the player: play or pause</source>
        <translation>Dans le lecteur&#xa0;: lecture ou pause</translation>
    </message>
    <message>
        <source>In the player: back or forward in the video</source>
        <translation>Dans le lecteur&#xa0;: recule ou avance dans la vidéo</translation>
    </message>
</context>
<context>
    <name>ItemDeleter</name>
    <message>
        <source>Delete this item?</source>
        <translation>Supprimer cet élément&#x202f;?</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n items?</source>
        <translation>
            <numerusform>Supprimer %n élément&#x202f;?</numerusform>
            <numerusform>Supprimer %n éléments&#x202f;?</numerusform>
        </translation>
    </message>
    <message>
        <source>It goes to the trash.</source>
        <translation>Il va dans la corbeille.</translation>
    </message>
    <message>
        <source>They go to the trash.</source>
        <translation>Ils vont dans la corbeille.</translation>
    </message>
    <message>
        <source>Its copy in Pictures or Videos goes too.</source>
        <translation>Sa copie dans Images ou Vidéos est aussi supprimée.</translation>
    </message>
    <message>
        <source>Their copies in Pictures and Videos go too.</source>
        <translation>Leurs copies dans Images et Vidéos sont aussi supprimées.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Supprimé</translation>
    </message>
    <message>
        <source>This item cannot be deleted</source>
        <translation>Cet élément ne peut pas être supprimé</translation>
    </message>
    <message>
        <source>These items cannot be deleted</source>
        <translation>Ces éléments ne peuvent pas être supprimés</translation>
    </message>
    <message numerus="yes">
        <source>Deleted %1 of %n; the others cannot be deleted</source>
        <translation>
            <numerusform>Supprimés&#xa0;: %1 sur %n&#x202f;; l’autre ne peut pas l’être</numerusform>
            <numerusform>Supprimés&#xa0;: %1 sur %n&#x202f;; les autres ne peuvent pas l’être</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemTitle</name>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>when the item was kept, as a QDateTime format</comment>
        <translation>d MMM yyyy, HH:mm</translation>
    </message>
    <message>
        <source>Video, %1</source>
        <translation>Vidéo, %1</translation>
    </message>
    <message>
        <source>Photo, %1</source>
        <translation>Photo, %1</translation>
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
        <translation>Utiliser la scène de démonstration</translation>
    </message>
</context>
<context>
    <name>NocterraController</name>
    <message>
        <source>The video engine is busy. Please try again in a moment...</source>
        <translation>Le moteur vidéo est occupé. Veuillez réessayer dans un instant.</translation>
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
        <translation>Aucune caméra n’a été indiquée.</translation>
    </message>
    <message>
        <source>Nocterra may not use the camera. You can allow it in your system&apos;s privacy settings.</source>
        <translation>Nocterra n’est pas autorisé à utiliser la caméra. Vous pouvez l’autoriser dans les paramètres de confidentialité de votre système.</translation>
    </message>
    <message>
        <source>The camera service (PipeWire) cannot be reached.</source>
        <translation>Le service caméra (PipeWire) est injoignable.</translation>
    </message>
    <message>
        <source>The camera %1 is not there, or access to it was not granted.</source>
        <translation>La caméra %1 est absente, ou son accès n’a pas été autorisé.</translation>
    </message>
    <message>
        <source>The camera %1 is not there.</source>
        <translation>La caméra %1 est absente.</translation>
    </message>
    <message>
        <source>The camera %1 went away.</source>
        <translation>La caméra %1 a disparu.</translation>
    </message>
    <message>
        <source>The camera %1 was closed by the system.</source>
        <translation>La caméra %1 a été fermée par le système.</translation>
    </message>
    <message>
        <source>The camera %1 cannot be used (%2).</source>
        <translation>La caméra %1 est inutilisable (%2).</translation>
    </message>
    <message>
        <source>The camera %1 sends pictures in a format this app cannot read.</source>
        <translation>La caméra %1 envoie des images dans un format que cette application ne sait pas lire.</translation>
    </message>
    <message>
        <source>The connection to the camera service (PipeWire) was lost.</source>
        <translation>La connexion au service caméra (PipeWire) a été perdue.</translation>
    </message>
    <message>
        <source>The camera %1 stopped delivering pictures.</source>
        <translation>La caméra %1 n’envoie plus d’images.</translation>
    </message>
    <message>
        <source>The camera %1 gives no pictures.</source>
        <translation>La caméra %1 n’envoie aucune image.</translation>
    </message>
    <message>
        <source>The camera %1 sends pictures this app cannot read.</source>
        <translation>La caméra %1 envoie des images que cette application ne sait pas lire.</translation>
    </message>
</context>
<context>
    <name>PlayerView</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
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
        <translation>Impossible de lire cette vidéo.</translation>
    </message>
    <message>
        <source>Cannot play this video: %1</source>
        <translation>Impossible de lire cette vidéo&#xa0;: %1</translation>
    </message>
    <message>
        <source>This video cannot be played: its file cannot be read.</source>
        <translation>Cette vidéo ne peut pas être lue&#xa0;: son fichier est illisible.</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>PortraitCameraScreen</name>
    <message>
        <source>Keep a snapshot now</source>
        <translation>Garder un instantané maintenant</translation>
    </message>
    <message>
        <source>Keep a snapshot</source>
        <translation>Garder un instantané</translation>
    </message>
    <message>
        <source>Tap the shutter to start a long exposure,
then again to keep it. Swipe the names below to change mode.</source>
        <translation>Appuyez sur le déclencheur pour commencer une pose longue,
puis à nouveau pour la garder. Glissez en bas pour changer de mode.</translation>
    </message>
    <message>
        <source>Preparing the camera…</source>
        <translation>Préparation de la caméra…</translation>
    </message>
</context>
<context>
    <name>PreviewPage</name>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
</context>
<context>
    <name>PreviewScreen</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Partager</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>PreviewView</name>
    <message>
        <source>This video cannot be played</source>
        <translation>Cette vidéo ne peut pas être lue</translation>
    </message>
    <message>
        <source>This photo cannot be shown</source>
        <translation>Cette photo ne peut pas être affichée</translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <translation>%1, %2 sur %3</translation>
    </message>
</context>
<context>
    <name>PreviewViewController</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Photos and videos</source>
        <translation>Photos et vidéos</translation>
    </message>
    <message>
        <source>Night photos are also kept as 16-bit PNG files, with more shades for editing.</source>
        <translation>Les photos de nuit sont aussi gardées en fichiers PNG 16 bits, avec plus de nuances pour la retouche.</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
    </message>
    <message>
        <source>Lines over the live picture cut it in thirds, to help you frame it.</source>
        <translation>Des lignes partagent l’image en direct en tiers pour vous aider à cadrer.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Nocterra, a night camera</source>
        <translation>Nocterra, un appareil photo de nuit</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>A short click as each picture is taken and as a video starts and ends.</source>
        <translation>Un petit clic à chaque photo, et quand une vidéo commence et s’arrête.</translation>
    </message>
</context>
<context>
    <name>SettingsViewController</name>
    <message>
        <source>Copy to Pictures and Videos</source>
        <translation>Copier dans Images et Vidéos</translation>
    </message>
    <message>
        <source>Shutter sound</source>
        <translation>Son de l’obturateur</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grille</translation>
    </message>
    <message>
        <source>Keep a 16-bit copy of night photos</source>
        <translation>Garder une copie 16 bits des photos de nuit</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Nocterra is free software: you may use, study, share and change it under the GNU General Public License, version 3 or any later version.</source>
        <translation>Nocterra est un logiciel libre&#xa0;: vous pouvez l’utiliser, l’étudier, le partager et le modifier selon les termes de la licence publique générale GNU, version 3 ou toute version ultérieure.</translation>
    </message>
    <message>
        <source>Everything you keep is also copied to the Nocterra folder of your Pictures and Videos.</source>
        <translation>Tout ce que vous gardez est aussi copié dans le dossier Nocterra de vos Images et Vidéos.</translation>
    </message>
    <message>
        <source>What you keep stays in Nocterra only.</source>
        <translation>Ce que vous gardez reste uniquement dans Nocterra.</translation>
    </message>
    <message>
        <source>Nocterra asks the first time you keep something.</source>
        <translation>Nocterra vous le demandera la première fois que vous garderez une prise.</translation>
    </message>
    <message>
        <source>Your system does not let Nocterra copy there.</source>
        <translation>Votre système n’autorise pas Nocterra à y copier.</translation>
    </message>
    <message>
        <source>Demo scene (a night street)</source>
        <translation>Scène de démonstration (une rue de nuit)</translation>
    </message>
    <message>
        <source>Nocterra films what it was started with.</source>
        <translation>Nocterra filme la source indiquée au démarrage.</translation>
    </message>
    <message>
        <source>No camera found.</source>
        <translation>Aucune caméra trouvée.</translation>
    </message>
</context>
<context>
    <name>ShareSheet</name>
    <message>
        <source>Open with…</source>
        <translation>Ouvrir avec…</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>SlidersView</name>
    <message>
        <source>Reset the sliders</source>
        <translation>Réinitialiser les curseurs</translation>
    </message>
    <message>
        <source>COLOR</source>
        <translation>COULEUR</translation>
    </message>
    <message>
        <source>ZOOM</source>
        <translation>ZOOM</translation>
    </message>
    <message>
        <source>Amplification</source>
        <translation>Amplification</translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Seuil</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Couleur</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>AMP</source>
        <translation>AMP</translation>
    </message>
    <message>
        <source>THR</source>
        <translation>SEUIL</translation>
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
        <translation>Le stockage est plein — rien de l’enregistrement n’a pu être gardé</translation>
    </message>
    <message>
        <source>The recording could not be written — nothing of the recording could be kept</source>
        <translation>L’enregistrement n’a pas pu être écrit — rien n’a pu en être gardé</translation>
    </message>
    <message>
        <source>Storage is full — the recording was kept up to %1</source>
        <translation>Le stockage est plein — l’enregistrement a été gardé jusqu’à %1</translation>
    </message>
    <message>
        <source>The recording could not be written — the recording was kept up to %1</source>
        <translation>L’enregistrement n’a pas pu être écrit — il a été gardé jusqu’à %1</translation>
    </message>
</context>
</TS>
