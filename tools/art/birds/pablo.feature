<path d="M25,10 C22,6 22,2.5 24.5,1.5 C25,4.5 26.5,6.8 27.5,8.5 Z" fill="@DARK@" stroke-width="1.1"/>
<path d="M27.5,8.6 C26.5,4.5 28,1 30.8,0.8 C30.2,3.8 30.6,6 31,8.2 Z" fill="@DARK@" stroke-width="1.1"/>
<path d="M30.5,8.4 C31.5,4.8 34,3 36.2,3.8 C34.4,5 33.4,6.8 33,9 Z" fill="@DARK@" stroke-width="1.1"/>
<path d="M26.6,12.6 C29,11.4 33,11.2 36.4,12.8" fill="none" stroke="#1d1526" stroke-width="1.6"/>
