// The media players of a page speak the page's language: the titles, the
// screen-reader labels and the hidden descriptions of every player, after
// the learner has played a sound, are those of the page's language and
// none is left in another.
//
//   node player_language_test.mjs Français|Anglais|Allemand|presentation
//
// The three languages are those of the exercise page made from the sample
// exercise with its sound and video; "presentation" is the French
// presentation page made from the fixture with a zone sound.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, openMadePresentationPage, openPage, outputDir, runDriver, tempFolder } from './harness.mjs';

// What the player says, in each page language.
const texts = {
    play: { en: 'Play', fr: 'Lecture', de: 'Abspielen' },
    pause: { en: 'Pause', fr: 'Pause', de: 'Pause' },
    muteToggle: { en: 'Mute Toggle', fr: 'Activer/désactiver le son', de: 'Stummschaltung umschalten' },
    mute: { en: 'Mute', fr: 'Désactiver le son', de: 'Stummschalten' },
    volumeSlider: { en: 'Volume Slider', fr: 'Volume', de: 'Lautstärkeregler' },
    volumeHelp: {
        en: 'Use Up/Down Arrow keys to increase or decrease volume.',
        fr: 'Utilisez les flèches Haut/Bas du clavier pour augmenter ou diminuer le volume.',
        de: 'Verwende die Pfeiltaste nach oben/nach unten um die Lautstärke zu erhöhen oder zu verringern.',
    },
    timeSlider: { en: 'Time Slider', fr: 'Curseur temporel', de: 'Zeitschieberegler' },
    audioPlayer: { en: 'Audio Player', fr: 'Lecteur Audio', de: 'Audio-Player' },
    videoPlayer: { en: 'Video Player', fr: 'Lecteur Vidéo', de: 'Video-Player' },
};

const modes = {
    Français: { code: 'fr' },
    Anglais: { code: 'en' },
    Allemand: { code: 'de' },
    presentation: { code: 'fr' },
};
const modeName = process.argv[2];
const mode = modes[modeName];
if (!mode) {
    console.error(`usage: node player_language_test.mjs ${Object.keys(modes).join('|')}`);
    process.exit(2);
}

let work, browser, made, page, errors;

before(async () => {
    if (modeName === 'presentation') {
        made = await openMadePresentationPage('infobulles');
        ({ page, errors } = made);
    } else {
        work = tempFolder('vellumo-player-language-');
        const project = runDriver('exercise_page_fixture', [work, '--media', '--video', '--language', modeName]);
        browser = await launchBrowser();
        ({ page, errors } = await openPage(browser.context, runDriver('vellumo_makeexercise', [project])));
    }
    // Every player is built and the sounds are read (this browser may lack
    // the video's codec).
    await page.waitForFunction(() => {
        const media = [...document.querySelectorAll('audio,video')];
        return (
            media.length > 0 &&
            media.every((m) => m.closest('.mejs-container')) &&
            [...document.querySelectorAll('audio')].every((m) => m.readyState >= 1)
        );
    });
});

after(async () => {
    if (made) await made.close();
    if (browser) await browser.close();
    if (work) fs.rmSync(work, { recursive: true, force: true });
});

// The titles, screen-reader labels and hidden descriptions of the players.
const playerTexts = () =>
    page.evaluate(() => {
        const found = new Set();
        for (const container of document.querySelectorAll('.mejs-container')) {
            for (const el of [container, ...container.querySelectorAll('[title],[aria-label]')])
                for (const name of ['title', 'aria-label'])
                    if (el.hasAttribute(name)) found.add(el.getAttribute(name));
            for (const el of container.parentElement.querySelectorAll('.mejs-offscreen'))
                found.add(el.textContent);
        }
        return [...found].sort();
    });

test("every player's texts are the page's language", async () => {
    // Playing a sound and stopping it sets the texts the player only writes
    // once it plays (the sliders' labels).
    const audio = page.locator('audio').first();
    await audio.evaluate((el) => {
        el.muted = true;
        return el.play();
    });
    await page.waitForFunction((el) => el.currentTime > 0, await audio.elementHandle());
    await audio.evaluate((el) => el.pause());

    const shown = await playerTexts();
    console.log(`# ${modeName}: ${JSON.stringify(shown)}`);
    const want = (key) => texts[key][mode.code];
    // The presentation's players have no volume control.
    const expected = ['play', 'timeSlider', 'audioPlayer'];
    if (modeName !== 'presentation') expected.push('videoPlayer', 'volumeHelp', 'volumeSlider', 'mute');
    for (const key of expected) assert.ok(shown.includes(want(key)), `"${want(key)}" missing from ${JSON.stringify(shown)}`);

    const otherLanguage = [];
    for (const byLanguage of Object.values(texts))
        for (const [code, text] of Object.entries(byLanguage))
            if (code !== mode.code && text !== byLanguage[mode.code]) otherLanguage.push(text);
    const strays = shown.filter((text) => otherLanguage.includes(text));
    assert.deepEqual(strays, [], `texts of another language in ${JSON.stringify(shown)}`);
    assert.deepEqual(errors, []);
    await page.screenshot({ path: path.join(outputDir('browser/players'), `players-${mode.code}-${modeName === 'presentation' ? 'presentation' : 'exercise'}.png`) });
});
