<circle cx="26.2" cy="7.4" r="2.6" fill="#9a96a3" stroke-width="1"/>
<circle cx="30.4" cy="5.2" r="3.2" fill="#aca8b4" stroke-width="1"/>
<circle cx="34.4" cy="7.2" r="2.4" fill="#9a96a3" stroke-width="1"/>
<circle cx="30.6" cy="1.9" r="1.6" fill="#c4c0cb" stroke-width="0.9"/>
<path d="M27.5,13 L34.8,11.6" fill="none" stroke="#1d1526" stroke-width="1.5"/>
